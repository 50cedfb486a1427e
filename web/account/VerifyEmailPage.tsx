"use client";
// "/verify-email": confirms the address with the token of the verification mail, once on opening.
import { useEffect, useRef, useState } from "react";
import Link from "next/link";
import { ArrowLeft, CheckCircle2, Loader2, XCircle } from "lucide-react";
import { apiClient } from "@/foundation/api/client";
import type { UserProfile } from "@/foundation/api/records";
import { useAuth } from "@/foundation/session/auth";
import { TokenStore } from "@/foundation/session/tokenStore";
import { Badge } from "@/foundation/ui/badge";
import { buttonVariants } from "@/foundation/ui/button";
import { currentToken, isVerificationSuccess } from "./recovery";

type Status = "loading" | "success" | "error";

export const noTokenMessage = "No verification token found. Please use the link from your verification email.";

const sentences: Record<Status, string> = {
  loading: "Please wait while we verify your email address...",
  success: "Your email address has been verified successfully!",
  error: "There was an issue verifying your email address.",
};
const titles: Record<Status, string> = {
  loading: "Verifying Email...",
  success: "Email Verified!",
  error: "Verification Failed",
};

export function VerifyEmailContent({ token = "" }: { token?: string }) {
  const { isAuthenticated, updateUser } = useAuth();
  const [status, setStatus] = useState<Status>("loading");
  const [message, setMessage] = useState("Verifying your email address...");
  const [verified, setVerified] = useState<UserProfile | null>(null);
  // One request per token, also when an effect runs twice for the same page.
  const sentFor = useRef<string | null>(null);
  const update = useRef(updateUser);
  update.current = updateUser;

  useEffect(() => {
    const found = currentToken("/verify-email", token);
    if (!found) {
      setStatus("error");
      setMessage(noTokenMessage);
      return;
    }
    if (sentFor.current === found) return;
    sentFor.current = found;
    (async () => {
      try {
        const answer = await apiClient.verifyEmail(found);
        const text = typeof answer?.message === "string" ? answer.message : "";
        if (!isVerificationSuccess(text)) {
          setStatus("error");
          setMessage(text || "Email verification failed. The link may be invalid or expired.");
          return;
        }
        if (TokenStore.getAccessToken()) {
          try {
            update.current(await apiClient.getProfile());
          } catch {
            if (answer.user) update.current(answer.user);
          }
        }
        setStatus("success");
        setMessage(text || "Your email has been successfully verified!");
        setVerified(answer.user ?? null);
        // The token leaves the address bar; a reload then finds none.
        window.history.replaceState(window.history.state, "", "/verify-email");
      } catch (error) {
        setStatus("error");
        setMessage(error instanceof Error ? error.message : "An error occurred while verifying your email. Please try again.");
      }
    })();
  }, [token]);

  const Mark = status === "loading" ? Loader2 : status === "success" ? CheckCircle2 : XCircle;
  return (
    <main className="mx-auto flex w-full max-w-[42rem] flex-col gap-6 px-4 py-10">
      <div className="text-center">
        <h1 className="text-3xl font-semibold">Email Verification</h1>
        <p className="mt-2 text-muted-foreground">{sentences[status]}</p>
      </div>
      <div data-slot="card" className="flex flex-col items-center gap-4 rounded-xl border border-border bg-card p-6 text-center shadow-sm">
        <Mark
          aria-hidden
          className={
            status === "loading" ? "size-16 animate-spin text-primary" : status === "success" ? "size-16 text-green-600" : "size-16 text-red-600"
          }
        />
        <h2 className="text-xl font-semibold">{titles[status]}</h2>
        <p className="text-sm text-muted-foreground">{message}</p>

        {status === "success" && (
          <>
            {verified && (
              <div className="w-full rounded-lg border border-green-300 bg-green-50 p-3 text-left dark:border-green-900 dark:bg-green-950/40">
                <div className="flex items-center justify-between gap-2">
                  <span className="text-sm font-medium">Email Address</span>
                  <Badge>Verified</Badge>
                </div>
                <p className="mt-1 text-sm">{verified.email}</p>
              </div>
            )}
            {isAuthenticated ? (
              <Link href="/track" className={buttonVariants()}>
                Go to Dashboard
              </Link>
            ) : (
              <Link href="/signin" className={buttonVariants()}>
                Continue to Sign In
              </Link>
            )}
          </>
        )}

        {status === "error" && (
          <>
            <div className="flex flex-wrap justify-center gap-2">
              <Link href="/signup" className={buttonVariants()}>
                Try Signing Up Again
              </Link>
              <Link href="/" className={buttonVariants({ variant: "outline" })}>
                <ArrowLeft aria-hidden /> Back to Home
              </Link>
            </div>
            <div className="w-full text-left text-sm text-muted-foreground">
              <p>If you continue to have issues, please check that:</p>
              <ul className="mt-1 list-disc pl-5">
                <li>The verification link is not expired</li>
                <li>You&apos;re using the most recent verification email</li>
                <li>Your email address is correct</li>
              </ul>
            </div>
          </>
        )}
      </div>
    </main>
  );
}
