"use client";
// The frame both guest pages share: a full-height gradient page, a centred card with the logo, the
// heading and subtitle, the "Or continue with email" rule, the error banner and the form.
import { useCallback, useState, useSyncExternalStore, type ReactNode } from "react";
import Link from "next/link";
import { useRouter } from "next/navigation";
import { AlertCircle, ArrowLeft, CheckCircle2 } from "lucide-react";
import { cn } from "@/foundation/cn";
import { Button } from "@/foundation/ui/button";
import { Spinner } from "@/foundation/ui/bits";
import { Input, PasswordInput } from "@/foundation/ui/input";
import { Label } from "@/foundation/ui/label";

export function AccountPage({ above, children, below }: { above?: ReactNode; children: ReactNode; below?: ReactNode }) {
  return (
    <main className="min-h-screen bg-gradient-to-b from-slate-50 to-slate-200 px-4 py-10 dark:from-slate-900 dark:to-slate-950">
      <div className="mx-auto flex w-full max-w-[28rem] flex-col gap-4">
        {above}
        <div data-slot="card" className="rounded-xl border border-border bg-card p-6 text-card-foreground shadow-sm">
          {children}
        </div>
        {below && <p className="text-center text-sm text-muted-foreground">{below}</p>}
      </div>
    </main>
  );
}

export function AccountHeading({ title, subtitle }: { title: string; subtitle?: string }) {
  return (
    <div className="flex flex-col items-center gap-2 text-center">
      <img src="/favicon.svg" alt="Logo" width={48} height={48} className="size-12" />
      <h1 className="text-2xl font-semibold">{title}</h1>
      {subtitle && <p className="text-sm text-muted-foreground">{subtitle}</p>}
    </div>
  );
}

export function EmailRule() {
  return (
    <div className="relative my-6 flex items-center">
      <span className="h-px flex-1 bg-border" />
      <span className="px-3 text-xs uppercase tracking-wide text-muted-foreground">Or continue with email</span>
      <span className="h-px flex-1 bg-border" />
    </div>
  );
}

export function ErrorBanner({ text }: { text: string | null | undefined }) {
  if (!text) return null;
  return (
    <div role="alert" data-slot="form-error" className="mb-4 flex items-start gap-2 rounded-md border border-red-300 bg-red-50 p-3 text-sm text-red-700 dark:border-red-900 dark:bg-red-950/50 dark:text-red-300">
      <AlertCircle className="mt-0.5 size-4 shrink-0" aria-hidden />
      <span>{text}</span>
    </div>
  );
}

export function Field({
  id,
  label,
  type = "text",
  value,
  error,
  disabled,
  autoComplete,
  placeholder,
  hint,
  onChange,
}: {
  id: string;
  label: string;
  type?: "text" | "password";
  value: string;
  error: string;
  disabled: boolean;
  autoComplete?: string;
  placeholder?: string;
  /** A line under the field while it shows no error. */
  hint?: string;
  onChange: (value: string) => void;
}) {
  const Control = type === "password" ? PasswordInput : Input;
  return (
    <div className="flex flex-col gap-2">
      <Label htmlFor={id}>{label}</Label>
      <Control
        id={id}
        name={id}
        value={value}
        disabled={disabled}
        autoComplete={autoComplete}
        placeholder={placeholder}
        aria-invalid={error ? true : undefined}
        aria-describedby={error ? `${id}-error` : undefined}
        className={cn(error && "border-red-500")}
        onChange={(event) => onChange(event.target.value)}
      />
      {error ? (
        <p id={`${id}-error`} className="text-sm text-red-600">
          {error}
        </p>
      ) : (
        hint && <p className="text-xs text-muted-foreground">{hint}</p>
      )}
    </div>
  );
}

export function OtherDoor({ question, label, href }: { question: string; label: string; href: string }) {
  return (
    <>
      {question}{" "}
      <Link href={href} className="font-medium text-primary hover:underline">
        {label}
      </Link>
    </>
  );
}

/** The full-width submit button: its label, or the busy label with a spinner while a request runs. */
const noSubscribe = () => () => {};

/**
 * The form's submit button. The page's HTML is on screen before its code runs; until then the button
 * is disabled, so neither a click nor Enter can send the form natively (its fields in an address).
 */
export function SubmitButton({ busy, label, busyLabel }: { busy: boolean; label: string; busyLabel: string }) {
  const running = useSyncExternalStore(noSubscribe, () => true, () => false);
  return (
    <Button type="submit" className="w-full" disabled={busy || !running}>
      {busy ? (
        <>
          <Spinner /> {busyLabel}
        </>
      ) : (
        label
      )}
    </Button>
  );
}

/** The form's field errors; typing into a field clears that field's error. */
export function useFieldErrors<K extends string>(empty: Record<K, string>) {
  const [errors, setErrors] = useState(empty);
  const clearing = useCallback(
    (field: K, set: (value: string) => void) => (value: string) => {
      set(value);
      setErrors((shown) => (shown[field] ? { ...shown, [field]: "" } : shown));
    },
    [],
  );
  const anyError = (Object.values(errors) as string[]).some((text) => text !== "");
  return { errors, setErrors, clearing, anyError };
}

/** The card that follows a form once its request succeeded: a green check, the title, the text and one button. */
export function DoneCard({ title, children, action }: { title: string; children: ReactNode; action: ReactNode }) {
  return (
    <AccountPage>
      <div className="flex flex-col gap-4 text-center">
        <span className="mx-auto flex size-14 items-center justify-center rounded-full bg-green-100 text-green-600 dark:bg-green-950 dark:text-green-400">
          <CheckCircle2 className="size-8" aria-hidden />
        </span>
        <h1 className="text-2xl font-semibold">{title}</h1>
        {children}
        {action}
      </div>
    </AccountPage>
  );
}

/** The link-styled way back to "/signin" under a form. */
export function BackToSignIn({ disabled }: { disabled: boolean }) {
  const router = useRouter();
  return (
    <Button type="button" variant="link" disabled={disabled} onClick={() => router.push("/signin")}>
      <ArrowLeft aria-hidden /> Back to Sign In
    </Button>
  );
}
