// What the signed-in user still owes (the current terms, the answer to the marketing question), the
// answers the dialog sends, the page-wide flag that holds the tray and panel controllers back while the
// dialog stands, and the marketing wording shared with the profile's privacy page.
import { useSyncExternalStore } from "react";
import type { Agreements, TermsText } from "../api/records";
import { listenerSet } from "../listeners";

export const marketingWording = {
  dialogId: "marketing-2026-08d",
  profileId: "marketing-profile-2026-08",
  dialogQuestion: "May we email you about the product?",
  dialogParagraphs: [
    "Occasional news about Quenlo itself — what's new, and now and then a question about what you make of it. Nothing else.",
    "You can stop at any time, from your profile or from any message we send. Saying no changes nothing: password resets and address confirmations still arrive.",
  ],
  dialogChoices: { yes: "Yes, you may email me", no: "No, thank you" },
  profileTitle: "Email about the product",
  profileParagraph:
    "Occasional news about Quenlo itself — what's new, and now and then a question about what you make of it. Nothing else. Turn it off at any time, here or from the link in any message; password resets and address confirmations arrive either way.",
  profileStates: { on: "On — we may email you", off: "Off — we will not email you" },
} as const;

export interface DueItems {
  terms: boolean;
  marketing: boolean;
}

/** What is due; nothing without loaded agreements. */
export function dueItems(agreements: Agreements | null): DueItems {
  if (!agreements) return { terms: false, marketing: false };
  return { terms: agreements.terms?.owed === true, marketing: agreements.marketing?.answered !== true };
}

export interface AgreementChoices {
  termsAccepted: boolean;
  marketing: boolean | null;
}

export interface AgreementsAnswer {
  terms_version?: string;
  marketing?: boolean;
  marketing_wording?: string;
}

/** The body of "Continue": only the keys being answered. */
export function agreementsAnswerBody(
  agreements: Agreements | null,
  terms: TermsText | null,
  choices: AgreementChoices,
): AgreementsAnswer {
  const due = dueItems(agreements);
  const body: AgreementsAnswer = {};
  if (due.terms && choices.termsAccepted) {
    const version = terms?.version || agreements?.terms?.version;
    if (version) body.terms_version = version;
  }
  if (due.marketing && choices.marketing !== null) {
    body.marketing = choices.marketing;
    body.marketing_wording = marketingWording.dialogId;
  }
  return body;
}

/** "Continue" may be pressed: every due item answered and nothing being saved. */
export function canContinue(due: DueItems, choices: AgreementChoices, saving: boolean): boolean {
  return (!due.terms || choices.termsAccepted) && (!due.marketing || choices.marketing !== null) && !saving;
}

// --- page-wide flags --------------------------------------------------------------------------------------

let standing = false;
const standingListeners = listenerSet();

/** True while the agreements dialog stands; the tray and floating-panel controllers hold back meanwhile. */
export const agreementsStanding = {
  get: (): boolean => standing,
  subscribe: standingListeners.subscribe,
  set(value: boolean): void {
    if (standing === value) return;
    standing = value;
    standingListeners.notify();
  },
};

export function useAgreementsStanding(): boolean {
  return useSyncExternalStore(agreementsStanding.subscribe, agreementsStanding.get, () => false);
}

const recordedListeners = new Set<() => void>();

/** Told after every save of the dialog, so that the privacy page can reload what it shows. */
export const agreementsRecorded = {
  subscribe(listener: () => void): () => void {
    recordedListeners.add(listener);
    return () => {
      recordedListeners.delete(listener);
    };
  },
  notify(): void {
    for (const listener of [...recordedListeners]) {
      try {
        listener();
      } catch {
        // one listener's failure keeps none of the others from hearing it
      }
    }
  },
};
