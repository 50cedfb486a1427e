import { describe, expect, it } from "vitest";
import {
  rowsInView,
  drawnRows,
  dropTile,
  hitTest,
  liftOpensMenu,
  logicalIndex,
  nextFreeCell,
  placeTiles,
  tileColumns,
  tileRetryDelay,
  visualCell,
} from "./tileLayout";

describe("columns for a width", () => {
  it.each([
    [1000, "medium", 8, 115],
    [300, "medium", 3, 94],
    [1400, "xlarge", 8, 168],
    [1400, "medium", 12, 109],
    [1180, "small", 12, 91],
    [500, "nonsense", 4, 115],
    [10, "medium", 3, 1],
  ])("W=%s %s → %s columns of %s px", (w, choice, cols, tile) => {
    expect(tileColumns(w, choice)).toEqual({ cols, tileSize: tile });
  });
});

describe("placement", () => {
  const pos = (activityId: number, col: number, row: number) => ({ activityId, col, row });
  const cells = (m: Map<number, { col: number; row: number }>) =>
    Object.fromEntries([...m].map(([id, c]) => [id, logicalIndex(c)]));

  it.each([
    ["nothing stored: reading order from (0,0)", [1, 2, 3], [], { 1: 0, 2: 1, 3: 2 }],
    ["the first of two stored positions wins", [1, 2], [pos(1, 5, 0), pos(1, 0, 0)], { 1: 5, 2: 6 }],
    ["a column of 15 lands in column 11", [1], [pos(1, 15, 2)], { 1: 35 }],
    ["a negative row is row 0", [1], [pos(1, 3, -4)], { 1: 3 }],
    ["a collision moves the later tile on, wrapping rows", [1, 2, 3], [pos(1, 11, 0), pos(2, 11, 0)], { 1: 11, 2: 12, 3: 13 }],
    ["new tiles follow the last taken cell", [1, 2, 3], [pos(2, 4, 1), pos(1, 0, 0)], { 1: 0, 2: 16, 3: 17 }],
    ["positions of unknown activities are ignored", [1], [pos(9, 0, 0)], { 1: 0 }],
  ] as const)("%s", (_n, ids, positions, expected) => {
    expect(cells(placeTiles(ids, positions))).toEqual(expected);
  });

  it("keeps the reading order on 4 columns: logical (0,1) is visual (0,3)", () => {
    expect(visualCell(logicalIndex({ col: 0, row: 1 }), 4)).toEqual({ col: 0, row: 3 });
  });

  it("finds the next free cell in reading order", () => {
    expect(nextFreeCell(new Set([11, 12]), { col: 11, row: 0 })).toEqual({ col: 1, row: 1 });
    expect(nextFreeCell(new Set(), { col: 3, row: 2 })).toEqual({ col: 3, row: 2 });
  });
});

describe("dropping a tile", () => {
  const tiles = (...indexes: number[]) => indexes.map((index, i) => ({ activityId: i + 1, index }));
  const after = (m: Map<number, number>) => Object.fromEntries(m);

  it.each([
    ["tile at 3 onto 1", tiles(0, 1, 2, 3), 4, 1, { 1: 0, 4: 1, 2: 2, 3: 3 }],
    ["tile at 0 onto 3 leaves 0 empty", tiles(0, 1, 2, 3), 1, 3, { 2: 1, 3: 2, 1: 3, 4: 4 }],
    ["the run stops at the first gap", tiles(0, 1, 3, 5), 4, 0, { 4: 0, 1: 1, 2: 2, 3: 3 }],
    ["onto an empty cell nothing else moves", tiles(0, 1), 1, 7, { 1: 7, 2: 1 }],
  ] as const)("%s", (_n, placed, dragged, target, expected) => {
    expect(after(dropTile(placed, dragged, target))).toEqual(expected);
  });

  it.each([
    ["onto its own cell", 1, 0],
    ["an unknown tile", 9, 2],
  ])("nothing moves for %s", (_n, dragged, target) => {
    expect(dropTile(tiles(0, 1), dragged, target).size).toBe(0);
  });
});

describe("retries, rows and hits", () => {
  it("retries after 2, 4, 8, 16 s, then every 30 s", () => {
    expect([0, 1, 2, 3, 4, 5, -1].map(tileRetryDelay)).toEqual([2000, 4000, 8000, 16000, 30000, 30000, 2000]);
  });

  it.each([
    [[], {}, { first: 0, end: 3 }],
    [[0, 0, 1], {}, { first: 0, end: 3 }],
    [[2, 4], {}, { first: 2, end: 6 }],
    [[0], { fullscreen: true, windowHeight: 1000, tile: 100 }, { first: 0, end: 9 }],
  ])("rows of %j", (rows, opts, expected) => {
    expect(drawnRows(rows, opts)).toEqual(expected);
  });

  it.each([
    [true, { x: 0, y: 0 }, true],
    [true, { x: 5, y: -5 }, true],
    [true, { x: 6, y: 0 }, false],
    [true, { x: 0, y: -6 }, false],
    [false, { x: 0, y: 0 }, false],
  ])("a lift (touch %s, moved %j) opens the menu: %s", (touch, delta, expected) => {
    expect(liftOpensMenu(touch, delta)).toBe(expected);
  });

  it("hit test of a centred grid", () => {
    const box = { left: 0, top: 0, width: 500 };
    const layout = { cols: 4, tile: 100, firstRow: 1 };
    // grid 424 wide, left edge at 38
    expect(hitTest({ x: 40, y: 10 }, box, layout)).toEqual({ col: 0, row: 1 });
    expect(hitTest({ x: 38 + 108 * 3 + 50, y: 220 }, box, layout)).toEqual({ col: 3, row: 3 });
    expect(hitTest({ x: 30, y: 10 }, box, layout)).toBeNull();
    expect(hitTest({ x: 38 + 108 * 4 + 1, y: 10 }, box, layout)).toBeNull();
    expect(hitTest({ x: 100, y: -1 }, box, layout)).toBeNull();
  });
});

describe("rows kept in the page", () => {
  // step 108 (a 100 px tile and its gap), 40 drawn rows, 2 rows of overscan.
  it.each([
    { name: "grid at the top of a 900 px viewport", top: 0, height: 900, want: { from: 0, to: 11 } },
    { name: "grid below a header", top: 200, height: 900, want: { from: 0, to: 9 } },
    { name: "scrolled by ten rows", top: -1080, height: 900, want: { from: 8, to: 21 } },
    { name: "scrolled to the end", top: -3800, height: 900, want: { from: 33, to: 40 } },
    { name: "grid below the viewport", top: 1200, height: 900, want: { from: 0, to: 0 } },
    { name: "scrolled past the grid", top: -5000, height: 900, want: { from: 40, to: 40 } },
  ])("$name", ({ top, height, want }) => {
    expect(rowsInView(top, height, 108, 40)).toEqual(want);
  });
});
