import type { Metadata } from "next";
import { ContactsPage, titleOf } from "@/content/routePages";

export const metadata: Metadata = { title: titleOf("/contacts") };

export default function Page() {
  return <ContactsPage />;
}
