// What has shipped, what is being built and what comes next, in build order.
export interface RoadmapItem {
  title: string;
  description: string;
}

export const roadmap: readonly { heading: string; items: readonly RoadmapItem[] }[] = [
  {
    heading: "Recently shipped",
    items: [
      { title: "Several activities at once", description: "Turn on parallel tracking and run up to five activities side by side, each with its own clock." },
      { title: "API and MCP", description: "Read and record your time from your own programs, or let Claude or ChatGPT do it for you." },
      { title: "Smartwatches", description: "Start and stop activities from Wear OS, Apple Watch, Garmin and Zepp OS watches." },
    ],
  },
  {
    heading: "In progress",
    items: [{ title: "More languages", description: "The apps in your own language, with dates and numbers written the way you expect." }],
  },
  {
    heading: "Planned",
    items: [
      { title: "Billable time and invoices", description: "Mark time as billable, set rates and turn a month of work into an invoice." },
      { title: "Improved statistics", description: "Richer comparisons between periods and clearer views of how your days are shaped." },
      { title: "Advanced goal tracking", description: "Goals that adapt to your week, with streaks and a gentle nudge when you drift." },
      { title: "Calendar integration", description: "See your calendar beside your tracked time and turn events into entries." },
      { title: "Reminders", description: "A quiet reminder when nothing has been tracked for a while, or an activity runs far too long." },
      { title: "AI assistant", description: "Ask questions about your time inside the app and get plain answers." },
      { title: "Offline mode and no-account mode", description: "Track without an account, entirely on your device, and connect later if you want to." },
      { title: "Task manager integrations", description: "Start tracking straight from the tasks you already keep elsewhere." },
    ],
  },
];
