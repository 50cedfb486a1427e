import type { Metadata } from "next";
import { ContactsPage, titleOf } from "@/content/pages";

export const metadata: Metadata = { title: titleOf("/contacts") };

export default function Page() {
  return <ContactsPage />;
}
