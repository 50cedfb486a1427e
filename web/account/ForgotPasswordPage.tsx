"use client";
// "/forgot-password": asks the service to mail a reset link. The same card follows for every address, so
// the page never tells whether an account exists.
import { useState, type FormEvent } from "react";
import { useRouter } from "next/navigation";
import { apiClient } from "@/foundation/api/client";
import { Button } from "@/foundation/ui/button";
import { AccountHeading, AccountPage, BackToSignIn, DoneCard, ErrorBanner, Field, SubmitButton } from "./AccountCard";
import { GuestOnlyGate } from "./GuestOnlyGate";
import { emailProblem, fieldErrorsOf, firstFieldText } from "./validation";

export const fallbackFailure = "An error occurred. Please try again.";

export function ForgotPasswordForm() {
  const router = useRouter();
  const [email, setEmail] = useState("");
  const [emailError, setEmailError] = useState("");
  const [banner, setBanner] = useState<string | null>(null);
  const [sending, setSending] = useState(false);
  const [sent, setSent] = useState(false);

  async function submit(event: FormEvent) {
    event.preventDefault();
    setBanner(null);
    const problem = emailProblem(email);
    setEmailError(problem);
    if (problem) return;
    setSending(true);
    try {
      await apiClient.forgotPassword(email);
      setSent(true);
    } catch (error) {
      const fromService = firstFieldText(fieldErrorsOf(error)?.email);
      if (fromService) setEmailError(fromService);
      else setBanner(error instanceof Error && error.message ? error.message : fallbackFailure);
    } finally {
      setSending(false);
    }
  }

  if (sent) {
    return (
      <DoneCard
        title="Check Your Email"
        action={
          <Button variant="outline" className="w-full" onClick={() => router.push("/signin")}>
            Back to Sign In
          </Button>
        }
      >
        <p className="text-sm text-muted-foreground">
          If an account exists with the email <strong className="text-foreground">{email}</strong>, you will receive a
          password reset link shortly.
        </p>
        <p className="text-sm text-muted-foreground">Please check your inbox and follow the instructions to reset your password.</p>
      </DoneCard>
    );
  }

  return (
    <AccountPage>
      <AccountHeading title="Forgot Password" subtitle="Enter your email to receive a reset link" />
      <div className="mt-6">
        <ErrorBanner text={banner} />
        <form noValidate onSubmit={submit} className="flex flex-col gap-4">
          <Field
            id="email"
            label="Email"
            value={email}
            error={emailError}
            disabled={sending}
            autoComplete="email"
            placeholder="you@example.com"
            onChange={(value) => {
              setEmail(value);
              setEmailError("");
            }}
          />
          <SubmitButton busy={sending} label="Send Reset Link" busyLabel="Sending..." />
          <BackToSignIn disabled={sending} />
        </form>
      </div>
    </AccountPage>
  );
}

export function ForgotPasswordPage() {
  return (
    <GuestOnlyGate redirectTo="/track">
      <ForgotPasswordForm />
    </GuestOnlyGate>
  );
}
