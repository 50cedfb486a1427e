"use client";
// The blocking dialog that asks a signed-in user for what they owe: acceptance of the current terms, and
// the answer to whether the product may e-mail them. Loaded once per sign-in of the window.
import { usePathname } from "next/navigation";
import { useEffect, useState } from "react";
import { apiClient } from "../api/client";
import type { Agreements, TermsText } from "../api/records";
import { useBackHold } from "../backstack/BackStackProvider";
import { overlaysAllowed } from "../overlays";
import { useAuth } from "../session/auth";
import { Spinner } from "../ui/bits";
import { Button } from "../ui/button";
import { Dialog, DialogContent, DialogTitle } from "../ui/dialog";
import { useUpdateBlocked } from "../version/policy";
import {
  agreementsAnswerBody,
  agreementsRecorded,
  agreementsStanding,
  canContinue,
  dueItems,
  marketingWording,
  type AgreementChoices,
} from "./agreements";

const noChoices: AgreementChoices = { termsAccepted: false, marketing: null };

export function AgreementsDialog() {
  const { isAuthenticated, isInitializing } = useAuth();
  const path = usePathname();
  const signedIn = isAuthenticated && !isInitializing;
  const [agreements, setAgreements] = useState<Agreements | null>(null);
  const [terms, setTerms] = useState<TermsText | null>(null);
  const [choices, setChoices] = useState<AgreementChoices>(noChoices);
  const [saving, setSaving] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);

  useEffect(() => {
    if (!signedIn) {
      setAgreements(null);
      setTerms(null);
      setChoices(noChoices);
      setSaving(false);
      setFailure(null);
      return;
    }
    let live = true;
    (async () => {
      try {
        const loaded = await apiClient.getAgreements();
        if (!live) return;
        if (loaded?.terms?.owed) {
          const text = await apiClient.getCurrentTerms();
          if (!live) return;
          setTerms(text);
        }
        setAgreements(loaded);
      } catch {
        // Nothing is due when the agreements cannot be had; the next sign-in asks again.
      }
    })();
    return () => {
      live = false;
    };
  }, [signedIn]);

  const due = dueItems(agreements);
  // Under the update block nothing else asks for anything.
  const updateBlocked = useUpdateBlocked();
  const shows =
    signedIn && overlaysAllowed(path) && !updateBlocked && (due.terms || due.marketing) && (!due.terms || terms !== null);

  useEffect(() => {
    agreementsStanding.set(shows);
  }, [shows]);
  useEffect(() => () => agreementsStanding.set(false), []);
  useBackHold(shows);

  if (!shows) return null;

  const reaccepting = due.terms && agreements?.terms?.reaccepting === true;
  const heading = due.terms ? (reaccepting ? "Our terms have changed" : "Before you carry on") : "One question before you carry on";
  const version = terms?.version ?? agreements?.terms?.version ?? "";

  async function save() {
    setSaving(true);
    setFailure(null);
    try {
      const answer = await apiClient.recordAgreements(agreementsAnswerBody(agreements, terms, choices));
      setAgreements(answer);
      setChoices(noChoices);
      agreementsRecorded.notify();
    } catch (error) {
      setFailure(error instanceof Error && error.message ? error.message : "We could not save your answers. Please try again.");
    } finally {
      setSaving(false);
    }
  }

  const keep = (event: Event) => event.preventDefault();
  return (
    <Dialog open onOpenChange={() => {}}>
      <DialogContent
        showCloseButton={false}
        aria-describedby={undefined}
        data-slot="agreements-dialog"
        className="z-[80] max-h-[calc(100%-2rem)] gap-5 overflow-y-auto"
        onEscapeKeyDown={keep}
        onPointerDownOutside={keep}
        onInteractOutside={keep}
      >
        <div className="flex flex-col gap-2">
          <DialogTitle className="text-xl">{heading}</DialogTitle>
          {reaccepting && (
            <p className="text-sm text-muted-foreground">
              We have changed something that needs your agreement again, so please read version{"\u00a0"}
              {version} of the terms below and accept it to continue.
            </p>
          )}
        </div>

        {due.terms && terms && (
          <section aria-labelledby="qn-agreements-terms" className="flex flex-col gap-3">
            <div>
              <h3 id="qn-agreements-terms" className="font-semibold">
                Terms of Service
              </h3>
              <p className="text-xs text-muted-foreground">
                Version {terms.version} · {terms.published_on}
              </p>
            </div>
            <details className="rounded-md border border-border">
              <summary className="cursor-pointer px-3 py-2 text-sm font-medium">Read the terms</summary>
              {/* The service's text, shown as text: line breaks kept, nothing in it is markup. */}
              <div data-slot="terms-text" className="max-h-64 overflow-y-auto whitespace-pre-wrap border-t border-border px-3 py-2 text-sm">
                {terms.text}
              </div>
            </details>
            <label className="flex items-start gap-2 text-sm">
              <input
                type="checkbox"
                className="mt-0.5 size-4"
                checked={choices.termsAccepted}
                onChange={(e) => setChoices((c) => ({ ...c, termsAccepted: e.target.checked }))}
              />
              I have read and accept the Terms of Service.
            </label>
          </section>
        )}

        {due.terms && due.marketing && <hr className="border-border" />}

        {due.marketing && (
          <fieldset className="flex flex-col gap-3">
            <legend className="mb-2 font-semibold">{marketingWording.dialogQuestion}</legend>
            {marketingWording.dialogParagraphs.map((paragraph) => (
              <p key={paragraph} className="text-sm text-muted-foreground">
                {paragraph}
              </p>
            ))}
            {([true, false] as const).map((answer) => (
              <label key={String(answer)} className="flex items-center gap-2 text-sm">
                <input
                  type="radio"
                  name="qn-agreements-marketing"
                  className="size-4"
                  checked={choices.marketing === answer}
                  onChange={() => setChoices((c) => ({ ...c, marketing: answer }))}
                />
                {answer ? marketingWording.dialogChoices.yes : marketingWording.dialogChoices.no}
              </label>
            ))}
          </fieldset>
        )}

        {failure && (
          <p role="alert" className="text-sm text-red-600">
            {failure}
          </p>
        )}
        <Button className="w-full" disabled={!canContinue(due, choices, saving)} onClick={() => void save()}>
          {saving && <Spinner />}
          Continue
        </Button>
      </DialogContent>
    </Dialog>
  );
}
