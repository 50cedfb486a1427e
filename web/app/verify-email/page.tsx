import { VerifyEmailContent } from "@/account/VerifyEmailPage";

// The public site header stands above the card once the content pages bring it.
export default function Page() {
  return <VerifyEmailContent />;
}
