import { RootRedirect } from "@/frame/RootRedirect";

export default function StartPage() {
  return <RootRedirect />;
}
