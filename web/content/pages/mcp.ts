// The assistant-connection page's text.
import type { Card, Question } from "../kit/sections";

export const mcpCards: readonly Card[] = [
  { title: "Ask about your time", body: "How much did you sleep this week? Which project ate your Tuesday? The assistant reads your tracked time and answers in plain words." },
  { title: "Change it by talking", body: "Start an activity, stop it, or fix yesterday's forgotten stretch by saying so. The assistant makes the same changes you would make in the app." },
  { title: "You stay in control", body: "You choose what the assistant may do when you connect it, and you can withdraw the connection from the app's settings at any moment." },
];

export const thingsToAsk: readonly string[] = [
  "Where did my time go last week?",
  "How many hours did I spend on deep work this month, compared with last month?",
  "Start tracking reading.",
  "I forgot to track my run this morning from 7:10 to 7:55. Add it.",
  "Am I on track with my sleep goal this week?",
  "Split yesterday's meeting at 11:30: the rest was email.",
  "Which activity has grown the most since the start of the year?",
];

export const mcpSteps: readonly Card[] = [
  { title: "Add the address", body: "Give your assistant the server address below as a remote connector." },
  { title: "Approve it", body: "Sign in and choose what the assistant may read and change. It never sees your password." },
  { title: "Just ask", body: "Talk about your time as you would to a colleague who kept perfect notes." },
];

export const claudeSteps: readonly string[] = [
  "Open Claude's settings and go to Connectors.",
  "Choose to add a custom connector.",
  "Give it a name, such as Quenlo, and paste the address above.",
  "Claude opens our approval page: sign in and choose the permissions.",
  "Back in a chat, turn the connector on and ask your first question.",
];

export const chatGptSteps: readonly string[] = [
  "Open ChatGPT's settings and go to Connectors (developer mode may need to be on).",
  "Create a new connector.",
  "Name it and paste the address above as the server address.",
  "Approve the connection on our page after signing in.",
  "Pick the connector in a new chat and ask away.",
];

export const mcpQuestions: readonly Question[] = [
  { q: "What is MCP?", a: "The Model Context Protocol is an open standard that lets an AI assistant use tools offered by other services. Our MCP server offers your time-tracking data as such tools." },
  { q: "Which assistants work?", a: "Claude and ChatGPT today, and any other assistant that supports remote MCP connectors with sign-in." },
  { q: "What can the assistant do?", a: "Read your tracked time, totals and goal progress, see what is running, start, stop and switch activities, record and correct past time, and manage your activities, categories and tags, as far as the permissions you granted allow." },
  { q: "Can it change or delete my entries?", a: "Only with the permission to record and correct your time. Deleting an activity or a tag first shows the assistant what would go, so it can check with you." },
  { q: "Is it safe?", a: "The assistant signs in through our approval page with a one-time code, never with your password, and gets only the permissions you chose. You can withdraw it at any time in the app." },
  { q: "Can I use the API instead?", a: ["Yes: the same abilities are open to your own programs through the ", { link: "/docs/api", text: "public API" }, "."] },
];
