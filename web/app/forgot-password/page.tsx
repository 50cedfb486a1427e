import type { Metadata } from "next";
import { settings } from "@/foundation/settings";
import { ForgotPasswordPage } from "@/account/ForgotPasswordPage";

export const metadata: Metadata = {
  title: `Forgot Password | ${settings.siteName}`,
  robots: { index: false, follow: false },
};

export default function Page() {
  return <ForgotPasswordPage />;
}
