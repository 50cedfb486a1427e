import { VerifyEmailContent } from "@/account/VerifyEmailPage";
import { Header } from "@/content";

export default function Page() {
  return (
    <>
      <Header />
      <VerifyEmailContent />
    </>
  );
}
