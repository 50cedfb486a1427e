// The footer's two link columns, in order.
export interface FooterColumn {
  heading: string;
  links: readonly { label: string; href: string }[];
}

export const footerColumns: readonly FooterColumn[] = [
  {
    heading: "Quenlo",
    links: [
      { label: "How it works", href: "/#how-it-works" },
      { label: "AI assistants", href: "/mcp" },
      { label: "API", href: "/time-tracking-api" },
      { label: "API docs", href: "/docs/api" },
      { label: "Roadmap", href: "/roadmap" },
      { label: "Blog", href: "/blog" },
      { label: "Privacy", href: "/privacy" },
      { label: "Terms", href: "/terms" },
      { label: "Contact", href: "/contacts" },
    ],
  },
  {
    heading: "Apps",
    links: [
      { label: "Android", href: "/android" },
      { label: "iPhone", href: "/ios" },
      { label: "Windows", href: "/windows" },
      { label: "Mac", href: "/macos" },
      { label: "Linux", href: "/linux" },
      { label: "Wear OS", href: "/wear-os" },
      { label: "Apple Watch", href: "/apple-watch" },
      { label: "Garmin", href: "/garmin" },
      { label: "Zepp OS", href: "/zepp-os" },
    ],
  },
];
