// DRAFT for the operator to review before release: the privacy policy as this program presents it.
// It describes what this program really does (what it keeps on the device, what the analytics
// client sends and how to stop it, the sign-in providers, exports, clearing and deletion); the
// legal wording, the operator's details and the hosting facts must be checked before shipping.
import { settings } from "@/foundation/settings";
import type { LegalDocument } from "./LegalPage";

const operator = settings.site.operatorName;
const contact = settings.supportEmail;
const site = settings.siteName;

export const ANALYTICS_SECTION = "6. Cookies and Analytics";

export const privacy: LegalDocument = {
  heading: "Privacy Policy",
  updated: "2026-11-19",
  intro: [
    {
      p: `${site} is a personal time tracker. This policy explains what ${operator} (“we”) collects when you use the ${site} service and its apps, including this desktop program, why, and what you can do about it.`,
    },
  ],
  sections: [
    {
      title: "1. Introduction",
      blocks: [
        { p: "We collect what the Service needs to keep your time for you, and a small amount of usage information to make the apps better. We do not sell personal data and we do not show advertising." },
      ],
    },
    {
      title: "2. Information We Collect",
      blocks: [
        {
          list: [
            [{ strong: "Account: " }, "your e-mail address, your password (stored by the Service only as a one-way hash), your time zone and the settings of your profile."],
            [{ strong: "Sign-in with Google or Apple: " }, "when you choose it, the provider tells the Service your e-mail address and, where you allow it, your name. The program only passes on a one-time code; the Service exchanges it."],
            [{ strong: "What you track: " }, "activities, categories, tags, goals, notes and the start and end of every stretch of tracked time, and the pomodoro sessions you run."],
            [{ strong: "Support: " }, "the messages you send us and the e-mail address you give."],
            [{ strong: "Usage and errors: " }, "described in section 6."],
          ],
        },
        { p: "On your device the program keeps your sign-in session, your device settings (theme, floating panel, tray and similar), a copy of your activities so you can track offline, and the stretches recorded while offline until they are uploaded. It writes a crash log on the device; that log is never sent anywhere." },
      ],
    },
    {
      title: "3. How We Use Your Information",
      blocks: [
        {
          list: [
            "to run your account and keep your tracked time in step across your devices;",
            "to compute your statistics, goals and exports;",
            "to answer your support messages;",
            "to send the messages an account needs (address confirmation, password resets) and, only if you switched it on, occasional news about the product;",
            "to find faults and see which parts of the apps are used, so we know what to improve.",
          ],
        },
      ],
    },
    {
      title: "4. Where Your Data Is Stored",
      blocks: [
        { p: "Your account and everything you track are stored on the Service's servers, run for us by our hosting provider. What the program keeps on your device stays in the program's own storage on that device." },
      ],
    },
    {
      title: "5. Data Sharing",
      blocks: [
        { p: "We share personal data only with the providers that run parts of the Service for us, under agreements that limit them to that work:" },
        {
          list: [
            "hosting of the Service and delivery of its e-mail;",
            "the product-analytics service described in section 6;",
            "an anti-bot check on sign-up and on support messages from people who are not signed in;",
            "Google and Apple, when you choose to sign in with them.",
          ],
        },
        { p: "We disclose data to authorities only where the law obliges us to." },
      ],
    },
    {
      title: ANALYTICS_SECTION,
      blocks: [
        { p: "The desktop program sets no cookies. Where a build of the program includes usage analytics, its analytics client starts a few seconds after the window opens (never in the floating panel) and sends, through our own relay, to our product-analytics service:" },
        {
          list: [
            "the pages you open and leave, with their addresses stripped of any query and of one-time codes;",
            "the buttons and links you use, but never what you type, nor the contents we mark as private (access tokens, support messages, e-mail addresses);",
            "errors the program runs into;",
            "for a signed-in user, a recording of the screen with every input masked, to understand where people get stuck.",
          ],
        },
        { p: "When you are signed in, these events are linked to your e-mail address, so that we can help you when you report a problem. The analytics client writes nothing to your device apart from your choice below." },
        { p: "You can stop this at any time, here:" },
      ],
    },
    {
      title: "7. Your Rights",
      blocks: [
        {
          list: [
            [{ strong: "See and take your data: " }, "Profile, Privacy and data, Download a copy gives you everything the account holds as one file; History and Statistics export a period as a spreadsheet. Both are saved only where you choose."],
            [{ strong: "Correct it: " }, "change your e-mail, time zone and settings in your profile, and edit any entry in History."],
            [{ strong: "Erase it: " }, "Clear all data removes your categories, activities and tracking history; Delete account removes the account with everything in it. Both ask you to type “delete” first and cannot be undone."],
            [{ strong: "Object: " }, "stop the usage analytics above, and switch product e-mail off in your profile or from the link in any such message."],
          ],
        },
        {
          p: [
            "You may also ask us directly at ",
            { link: `mailto:${contact}`, text: contact },
            ", and complain to your data-protection authority.",
          ],
        },
      ],
    },
    {
      title: "8. Data Retention",
      blocks: [
        { p: "We keep your data while your account exists. When you clear your data or delete the account it is removed from the Service at once and disappears from our backups as they are replaced. Support conversations are kept as long as needed to help you, then deleted." },
      ],
    },
    {
      title: "9. Children's Privacy",
      blocks: [{ p: "The Service is not meant for children under 16, and we do not knowingly collect their data. If you believe a child has given us data, write to us and we will delete it." }],
    },
    {
      title: "10. International Users",
      blocks: [{ p: "If you use the Service from outside the country where its servers stand, your data travels there. We protect it in the same way wherever you are, with the safeguards the law requires for such transfers." }],
    },
    {
      title: "11. Changes to This Policy",
      blocks: [{ p: "When this policy changes, the date at the top changes with it; for changes that matter we tell you in the apps before they take effect." }],
    },
    {
      title: "12. Contact Us",
      blocks: [
        {
          p: [
            "Questions about privacy: ",
            { link: `mailto:${contact}`, text: contact },
            ", or the ",
            { link: "/contacts", text: "contact page" },
            ".",
          ],
        },
      ],
    },
  ],
};
