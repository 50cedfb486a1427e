import type { Metadata } from "next";
import { settings } from "@/foundation/settings";
import { SignUpPage } from "@/account/SignUpPage";

export const metadata: Metadata = {
  title: `Sign Up | ${settings.siteName}`,
  robots: { index: true, follow: true },
};

export default function Page() {
  return <SignUpPage />;
}
