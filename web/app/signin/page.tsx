import type { Metadata } from "next";
import { settings } from "@/foundation/settings";
import { SignInPage } from "@/account/SignInPage";

export const metadata: Metadata = {
  title: `Sign In | ${settings.siteName}`,
  robots: { index: true, follow: true },
};

export default function Page() {
  return <SignInPage />;
}
