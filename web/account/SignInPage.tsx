"use client";
// "/signin": e-mail and password. Local checks first; the service's field errors go under their
// fields, anything else shows in the banner as the session's error.
import { useState, type FormEvent } from "react";
import Link from "next/link";
import { useRouter } from "next/navigation";
import { returnTarget, useAuth } from "@/foundation/session/auth";
import { settings } from "@/foundation/settings";
import { AccountHeading, AccountPage, EmailRule, ErrorBanner, Field, OtherDoor, SubmitButton, useFieldErrors } from "./AccountCard";
import { DevServerNotice } from "./DevServerNotice";
import { GuestOnlyGate } from "./GuestOnlyGate";
import { ProviderButtons } from "./providers/ProviderButtons";
import { currentNext, emailProblem, fieldErrorsOf, firstFieldText } from "./validation";

interface SignInErrors {
  email: string;
  password: string;
}
const noErrors: SignInErrors = { email: "", password: "" };

export function SignInForm() {
  const { login, isLoading, error, clearError } = useAuth();
  const router = useRouter();
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const { errors, setErrors, clearing, anyError } = useFieldErrors<keyof SignInErrors>(noErrors);

  async function submit(event: FormEvent) {
    event.preventDefault();
    clearError();
    const found: SignInErrors = {
      email: emailProblem(email),
      password: password === "" ? "Password is required" : "",
    };
    setErrors(found);
    if (found.email || found.password) return;
    try {
      await login(email, password);
      router.push(returnTarget(currentNext() ?? ""));
    } catch (failure) {
      const body = fieldErrorsOf(failure);
      if (!body) return;
      const fromService = { email: firstFieldText(body.email), password: firstFieldText(body.password) };
      if (fromService.email || fromService.password) {
        setErrors(fromService);
        clearError();
      }
    }
  }

  return (
    <AccountPage
      above={<DevServerNotice />}
      below={<OtherDoor question="Don't have an account?" label="Sign up" href="/signup" />}
    >
      <AccountHeading title="Sign In" subtitle={`Welcome back to ${settings.siteName}`} />
      <ProviderButtons kind="signin" />
      <EmailRule />
      <ErrorBanner text={anyError ? null : error} />
      <form noValidate onSubmit={submit} className="flex flex-col gap-4">
        <Field id="email" label="Email" value={email} error={errors.email} disabled={isLoading} autoComplete="email" onChange={clearing("email", setEmail)} />
        <Field
          id="password"
          label="Password"
          type="password"
          value={password}
          error={errors.password}
          disabled={isLoading}
          autoComplete="current-password"
          onChange={clearing("password", setPassword)}
        />
        <div className="-mt-2 text-right">
          <Link href="/forgot-password" tabIndex={isLoading ? -1 : undefined} className="text-sm text-primary hover:underline">
            Forgot password?
          </Link>
        </div>
        <SubmitButton busy={isLoading} label="Sign In" busyLabel="Signing In..." />
      </form>
    </AccountPage>
  );
}

export function SignInPage() {
  return (
    <GuestOnlyGate redirectTo="/track">
      <SignInForm />
    </GuestOnlyGate>
  );
}
