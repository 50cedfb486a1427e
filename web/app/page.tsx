import { RootRedirect } from "@/frame/RootRedirect";
import { START_SCRIPT } from "@/frame/headScript";

export default function StartPage() {
  return (
    <>
      <script dangerouslySetInnerHTML={{ __html: START_SCRIPT }} />
      <RootRedirect />
    </>
  );
}
