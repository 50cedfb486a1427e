// The four companion-watch pages: one template, these facts.
import { settings } from "@/foundation/settings";
import type { Card, Question } from "../kit/sections";
import type { Run, Text } from "../kit/prose";
import { storeUrls } from "../site/stores";

export type WatchId = "wear-os" | "apple-watch" | "garmin" | "zepp-os";

export interface WatchPage {
  id: WatchId;
  name: string;
  lede: string;
  install: Text;
  whyHeading: string;
  why: readonly Card[];
  steps: readonly Card[];
  questions: readonly Question[];
  seeAlso: WatchId;
  /** The store's app number, shown with a copy button. */
  appNumber?: string;
}

const watchCode: readonly Run[] = ["or, without it, by entering the code the watch shows on ", { link: "/watch", text: "the watch page" }, " while signed in"];

export const watchPages: Record<WatchId, WatchPage> = {
  "wear-os": {
    id: "wear-os",
    name: "Wear OS",
    lede: "Start, stop and switch activities from your wrist, with your running clock one glance away on a tile.",
    install: ["Install it from ", { link: storeUrls.googlePlay, text: "Google Play" }, " on the watch, or pick the watch when you install the app on your phone."],
    whyHeading: "Why on the wrist?",
    why: [
      { title: "One tap, no phone", body: "Switch activities in the middle of a workout or a meeting without reaching for your phone." },
      { title: "A tile for the clock", body: "Add the tile to your watch face and see what runs, and for how long, at a glance." },
      { title: "Works offline", body: "Starts and stops made without a connection stay on the watch and are sent once it is back." },
    ],
    steps: [
      { title: "Install", body: "From Google Play on the watch, or with the phone app." },
      { title: "Sign in", body: ["Approve the watch in the phone app, ", ...watchCode, "."] },
      { title: "Track", body: "Tap an activity. The watch, the phone and this desktop app stay in step." },
    ],
    questions: [
      { q: "Which watches are supported?", a: "Watches running Wear OS 3 or later." },
      { q: "Do I need the phone nearby?", a: "No. The watch keeps tracking on its own and sends what it recorded when it has a connection." },
      { q: "Can I see my goals?", a: "The watch shows what runs and today's time; goals and statistics stay in the phone, web and desktop apps." },
    ],
    seeAlso: "apple-watch",
  },
  "apple-watch": {
    id: "apple-watch",
    name: "Apple Watch",
    lede: "Your activities on your wrist, with a complication that shows what is running.",
    install: "It comes with the iPhone app: install that, and the watch app arrives with it.",
    whyHeading: "Why on the wrist?",
    why: [
      { title: "Always at hand", body: "Switch from work to a walk with one tap, without unlocking your phone." },
      { title: "A complication", body: "Put the running activity and its clock on your watch face." },
      { title: "Offline too", body: "Starts and stops are kept on the watch until it can send them." },
    ],
    steps: [
      { title: "Install", body: "Install the iPhone app; the watch app comes with it." },
      { title: "Sign in", body: ["The watch signs in from the iPhone by itself, ", ...watchCode, "."] },
      { title: "Track", body: "Tap to start, tap to stop. Every device follows." },
    ],
    questions: [
      { q: "Which watches are supported?", a: "Apple Watch with watchOS 9 or later." },
      { q: "Does it work without the iPhone nearby?", a: "Yes. Starts and stops are kept on the watch and sent later." },
      { q: "Is there a separate purchase?", a: "No. The watch app is part of the iPhone app." },
    ],
    seeAlso: "wear-os",
  },
  garmin: {
    id: "garmin",
    name: "Garmin",
    lede: "Track your day from a Garmin watch, with the running activity in your glance list.",
    install: ["Install it from its ", { link: storeUrls.connectIq, text: "Connect IQ Store listing" }, "."],
    whyHeading: "Why on a Garmin?",
    why: [
      { title: "Made for long days", body: "Your Garmin lasts for days; now it keeps your time too." },
      { title: "A glance away", body: "The glance list shows what runs and for how long." },
      { title: "Training and the rest", body: "Track the hours around your workouts, not only the workouts." },
    ],
    steps: [
      { title: "Install", body: "From the Connect IQ Store." },
      { title: "Sign in", body: ["Enter the code the watch shows on ", { link: "/watch", text: "the watch page" }, " while signed in."] },
      { title: "Track", body: "Pick an activity on the watch. The other apps follow." },
    ],
    questions: [
      { q: "Which watches are supported?", a: "Garmin watches that run Connect IQ apps." },
      { q: "Why a code?", a: "Garmin watches have no keyboard, so you approve the watch from a device where you are signed in." },
      { q: "Does it show my goals?", a: "It shows what runs; goals and statistics are in the phone, web and desktop apps." },
    ],
    seeAlso: "wear-os",
  },
  "zepp-os": {
    id: "zepp-os",
    name: "Zepp OS",
    lede: "Start and stop activities from an Amazfit watch running Zepp OS.",
    install: `Install it from the Zepp App Store inside the Zepp phone app: search for ${settings.siteName}, or enter the app number below.`,
    whyHeading: "Why on an Amazfit?",
    why: [
      { title: "Weeks of battery", body: "An Amazfit runs for weeks, and tracks your time all along." },
      { title: "Light and quick", body: "Tap an activity and get back to what you were doing." },
      { title: "In step", body: "What you track on the watch shows in every other app at once." },
    ],
    steps: [
      { title: "Install", body: "From the Zepp App Store in the Zepp phone app." },
      { title: "Sign in", body: ["Enter the code the watch shows on ", { link: "/watch", text: "the watch page" }, " while signed in."] },
      { title: "Track", body: "Tap to start and stop." },
    ],
    questions: [
      { q: "Which watches are supported?", a: "Amazfit watches with Zepp OS 3.0 or newer." },
      { q: "I cannot find it in the store.", a: `Search for ${settings.siteName}, or enter the app number shown on this page.` },
      { q: "Does it need the phone?", a: "The Zepp app on the phone carries the watch's connection." },
    ],
    seeAlso: "garmin",
    appNumber: settings.site.zeppAppNumber || undefined,
  },
};
