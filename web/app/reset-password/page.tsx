import { ResetPasswordPage } from "@/account/ResetPasswordPage";
import { Header } from "@/content";

export default function Page() {
  return (
    <>
      <Header />
      <ResetPasswordPage />
    </>
  );
}
