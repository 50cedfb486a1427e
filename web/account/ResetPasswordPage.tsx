"use client";
// "/reset-password": a new password with the token of the mail's link (the last segment of the path).
import { useEffect, useRef, useState, type FormEvent } from "react";
import { useRouter } from "next/navigation";
import { apiClient } from "@/foundation/api/client";
import { Button } from "@/foundation/ui/button";
import { AccountHeading, AccountPage, BackToSignIn, DoneCard, ErrorBanner, Field, SubmitButton, useFieldErrors } from "./AccountCard";
import { fallbackFailure } from "./ForgotPasswordPage";
import { GuestOnlyGate } from "./GuestOnlyGate";
import { currentToken } from "./recovery";
import { fieldErrorsOf, firstFieldText } from "./validation";

export const resetRedirectMs = 2000;

interface ResetErrors {
  newPassword: string;
  newPasswordConfirm: string;
}
const noErrors: ResetErrors = { newPassword: "", newPasswordConfirm: "" };

function localResetErrors(password: string, confirm: string): ResetErrors {
  return {
    newPassword: password === "" ? "Password is required" : password.length < 8 ? "Password must be at least 8 characters" : "",
    newPasswordConfirm: confirm === "" ? "Please confirm your password" : confirm !== password ? "Passwords do not match" : "",
  };
}

export function ResetPasswordContent({ token = "" }: { token?: string }) {
  const router = useRouter();
  const [password, setPassword] = useState("");
  const [confirm, setConfirm] = useState("");
  const { errors, setErrors, clearing } = useFieldErrors<keyof ResetErrors>(noErrors);
  const [banner, setBanner] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [done, setDone] = useState(false);
  const redirect = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => {
    if (redirect.current) clearTimeout(redirect.current);
  }, []);

  async function submit(event: FormEvent) {
    event.preventDefault();
    setBanner(null);
    const found = localResetErrors(password, confirm);
    setErrors(found);
    if (found.newPassword || found.newPasswordConfirm) return;
    setBusy(true);
    try {
      // An empty token is sent all the same: the service refuses it with its own words.
      await apiClient.resetPassword(currentToken("/reset-password", token), password, confirm);
      setDone(true);
      redirect.current = setTimeout(() => router.push("/signin"), resetRedirectMs);
    } catch (error) {
      const body = fieldErrorsOf(error);
      if (body) {
        const fields = { newPassword: firstFieldText(body.new_password), newPasswordConfirm: firstFieldText(body.new_password_confirm) };
        if (fields.newPassword || fields.newPasswordConfirm) {
          // The token's or the non-field text stays in the banner beside the fields' own.
          setBanner(firstFieldText(body.non_field_errors) || firstFieldText(body.token) || null);
          setErrors(fields);
          return;
        }
      }
      setBanner(error instanceof Error && error.message ? error.message : fallbackFailure);
    } finally {
      setBusy(false);
    }
  }

  if (done) {
    return (
      <DoneCard
        title="Password Reset Successful"
        action={
          <Button className="w-full" onClick={() => router.push("/signin")}>
            Go to Sign In
          </Button>
        }
      >
        <p className="text-sm text-muted-foreground">Your password has been successfully reset. Redirecting to sign in...</p>
      </DoneCard>
    );
  }

  return (
    <AccountPage>
      <AccountHeading title="Reset Your Password" subtitle="Enter your new password below" />
      <div className="mt-6">
        <ErrorBanner text={banner} />
        <form noValidate onSubmit={submit} className="flex flex-col gap-4">
          <Field
            id="new-password"
            label="New Password"
            type="password"
            value={password}
            error={errors.newPassword}
            disabled={busy}
            autoComplete="new-password"
            placeholder="Enter new password"
            hint="Must be at least 8 characters"
            onChange={clearing("newPassword", setPassword)}
          />
          <Field
            id="new-password-confirm"
            label="Confirm New Password"
            type="password"
            value={confirm}
            error={errors.newPasswordConfirm}
            disabled={busy}
            autoComplete="new-password"
            placeholder="Confirm new password"
            onChange={clearing("newPasswordConfirm", setConfirm)}
          />
          <SubmitButton busy={busy} label="Reset Password" busyLabel="Resetting Password..." />
          <BackToSignIn disabled={busy} />
        </form>
      </div>
    </AccountPage>
  );
}

export function ResetPasswordPage({ token = "" }: { token?: string }) {
  return (
    <GuestOnlyGate redirectTo="/">
      <ResetPasswordContent token={token} />
    </GuestOnlyGate>
  );
}
