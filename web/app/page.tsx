import { RootRedirect } from "@/foundation/frame/RootRedirect";

export default function StartPage() {
  return <RootRedirect />;
}
