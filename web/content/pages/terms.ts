// DRAFT for the operator to review before release: the terms of service as this program presents
// them. The wording is ours, written from what the program and the service do; have it checked
// (and the operator's name and address set in context/settings.json) before shipping.
import { settings } from "@/foundation/settings";
import type { LegalDocument } from "./LegalPage";

const operator = settings.site.operatorName;
const contact = settings.supportEmail;
const site = settings.siteName;

export const terms: LegalDocument = {
  heading: "Terms of Service",
  updated: "2026-08-27",
  intro: [
    {
      p: [
        `These terms are the agreement between you and ${operator}, who runs ${site} (the "Service"): the time-tracking service, its web site and the apps that talk to it, this desktop program among them. You can reach us at `,
        { link: `mailto:${contact}`, text: contact },
        ". By creating an account or using the Service you accept these terms. How we handle personal data is described in the ",
        { link: "/privacy", text: "Privacy Policy" },
        ".",
      ],
    },
  ],
  sections: [
    {
      title: "What belongs to whom",
      blocks: [
        { p: "What you record is yours: your activities, categories, tags, notes, goals and every stretch of tracked time. You give us only the permission we need to store it, show it to you on your devices and compute your reports from it." },
        { p: `The Service itself, its software, its look and the ${site} name belong to ${operator}. You may use the apps to keep your own time; you may not copy, resell or take the Service apart beyond what the law allows regardless.` },
        { p: "You are responsible for what you do with your account and for keeping your password and access tokens to yourself. Tokens you create for your own programs or for assistants act for you within the permissions you gave them." },
      ],
    },
    {
      title: "Changes to the Service, and to what it holds",
      blocks: [
        { p: "We keep improving the Service, so features come, change and occasionally go. When we remove something you rely on, we say so in advance where we reasonably can." },
        { p: "You can download a full copy of your account at any time (Profile, Privacy and data), clear everything you have recorded, or delete the account. A deletion cannot be undone: the account and all it holds are removed." },
      ],
    },
    {
      title: "Availability",
      blocks: [
        { p: "We aim to keep the Service running at all times, but we cannot promise that it never pauses: maintenance, network faults and events beyond our control happen. The desktop program keeps tracking while the Service cannot be reached and sends what it recorded once it can." },
      ],
    },
    {
      title: "Our responsibility to you",
      blocks: [
        { p: "We provide the Service with care and fix faults we learn about. Beyond that, and as far as the law allows, the Service is provided as it is: we are not liable for indirect losses, and our liability for anything else is limited to what you paid us in the twelve months before the claim. Nothing here limits rights that the law of your country gives you and that cannot be waived." },
      ],
    },
    {
      title: "Ending the agreement",
      blocks: [
        {
          p: [
            "You can stop at any time by deleting your account (",
            { link: "/delete-account", text: "how to delete your account" },
            "). We may suspend or end an account that breaks these terms or endangers the Service or other people, and tell you why unless the law forbids it.",
          ],
        },
      ],
    },
    {
      title: "Changes to these terms",
      blocks: [
        { p: "When these terms change, the date at the top changes with them. For changes that matter to you we ask for your agreement in the apps before you carry on; the version you accepted stays readable in your profile." },
      ],
    },
    {
      title: "Which law applies",
      blocks: [
        { p: `These terms are governed by the law of the country where ${operator} has its seat, without taking away the protection that the law of your own country gives you as a consumer.` },
      ],
    },
    {
      title: "Contact",
      blocks: [
        {
          p: [
            "Questions about these terms: write to ",
            { link: `mailto:${contact}`, text: contact },
            " or use the ",
            { link: "/contacts", text: "contact page" },
            ".",
          ],
        },
      ],
    },
  ],
};
