import { ResetPasswordPage } from "@/account/ResetPasswordPage";

// The public site header stands above the card once the content pages bring it.
export default function Page() {
  return <ResetPasswordPage />;
}
