// Shared test set-up: a fresh IndexedDB for every test file, and DOM clean-up after each test.
import "fake-indexeddb/auto";
import { afterEach } from "vitest";
import { cleanup } from "@testing-library/react";

afterEach(() => {
  cleanup();
});
