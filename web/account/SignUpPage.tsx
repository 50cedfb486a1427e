"use client";
// "/signup": e-mail, password, confirmation and the anti-bot check; the account is created with the
// device's time zone.
import { useState, type FormEvent } from "react";
import { useRouter } from "next/navigation";
import { returnTarget, useAuth } from "@/foundation/session/auth";
import { deviceTimeZone } from "@/foundation/format";
import { settings } from "@/foundation/settings";
import { AccountHeading, AccountPage, EmailRule, ErrorBanner, Field, OtherDoor, SubmitButton, useFieldErrors } from "./AccountCard";
import { GuestOnlyGate } from "./GuestOnlyGate";
import { ProviderButtons } from "./providers/ProviderButtons";
import { TurnstileWidget, turnstileConfigured } from "./TurnstileWidget";
import { currentNext, emailProblem, fieldErrorsOf, firstFieldText } from "./validation";

interface SignUpErrors {
  email: string;
  password: string;
  passwordConfirm: string;
}
const noErrors: SignUpErrors = { email: "", password: "", passwordConfirm: "" };

export function localSignUpErrors(email: string, password: string, confirm: string): SignUpErrors {
  return {
    email: emailProblem(email),
    password: password === "" ? "Password is required" : password.length < 8 ? "Password must be at least 8 characters" : "",
    passwordConfirm: confirm === "" ? "Please confirm your password" : confirm !== password ? "Passwords do not match" : "",
  };
}

export function SignUpForm() {
  const { signup, isLoading, error, clearError } = useAuth();
  const router = useRouter();
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [confirm, setConfirm] = useState("");
  const { errors, setErrors, clearing, anyError } = useFieldErrors<keyof SignUpErrors>(noErrors);
  const [token, setToken] = useState<string | null>(null);
  const [verification, setVerification] = useState("");

  async function submit(event: FormEvent) {
    event.preventDefault();
    clearError();
    const found = localSignUpErrors(email, password, confirm);
    // Without a site key in this build there is no check to wait for; the service decides.
    if (turnstileConfigured() && !token) {
      setVerification("Please complete the verification");
      return;
    }
    setErrors(found);
    setVerification("");
    if (found.email || found.password || found.passwordConfirm) return;
    try {
      await signup(email, password, confirm, token ?? "", deviceTimeZone());
      router.push(returnTarget(currentNext() ?? ""));
    } catch (failure) {
      const body = fieldErrorsOf(failure);
      if (!body) return;
      const fromService = {
        email: firstFieldText(body.email),
        password: firstFieldText(body.password),
        passwordConfirm: firstFieldText("password_confirm" in body ? body.password_confirm : body.password_confirmation),
      };
      const check = firstFieldText(body.turnstile_token);
      if (fromService.email || fromService.password || fromService.passwordConfirm || check) {
        setErrors(fromService);
        setVerification(check);
        clearError();
      }
    }
  }

  return (
    <AccountPage below={<OtherDoor question="Already have an account?" label="Sign in" href="/signin" />}>
      <AccountHeading title="Create Account" subtitle={`Join ${settings.siteName} to organize your life`} />
      <ProviderButtons kind="signup" />
      <EmailRule />
      <ErrorBanner text={anyError || verification ? null : error} />
      <form noValidate onSubmit={submit} className="flex flex-col gap-4">
        <Field id="email" label="Email" value={email} error={errors.email} disabled={isLoading} autoComplete="email" onChange={clearing("email", setEmail)} />
        <Field
          id="password"
          label="Password"
          type="password"
          value={password}
          error={errors.password}
          disabled={isLoading}
          autoComplete="new-password"
          onChange={clearing("password", setPassword)}
        />
        <Field
          id="password-confirm"
          label="Confirm Password"
          type="password"
          value={confirm}
          error={errors.passwordConfirm}
          disabled={isLoading}
          autoComplete="new-password"
          onChange={clearing("passwordConfirm", setConfirm)}
        />
        <TurnstileWidget
          onVerify={(next) => {
            setToken(next);
            if (next) setVerification("");
          }}
          onExpire={() => setVerification("Verification expired. Please verify again.")}
          onError={() => setVerification("Verification failed. Please try again.")}
        />
        {verification && (
          <p role="alert" className="text-center text-xs text-red-600">
            {verification}
          </p>
        )}
        <SubmitButton busy={isLoading} label="Create Account" busyLabel="Creating Account..." />
      </form>
    </AccountPage>
  );
}

export function SignUpPage() {
  return (
    <GuestOnlyGate redirectTo="/track">
      <SignUpForm />
    </GuestOnlyGate>
  );
}
