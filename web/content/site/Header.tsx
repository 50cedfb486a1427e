"use client";
// The public site header. Signed in, it draws nothing (the sidebar carries the navigation); while a
// sign-in request runs, a placeholder; signed out, the brand with sign-in and sign-up, and below
// 1024 px a menu button that opens a side sheet.
import Link from "next/link";
import { useState } from "react";
import { Menu, Moon, Sun, X } from "lucide-react";
import { useAuth } from "@/foundation/session/auth";
import { useThemeSwitch } from "@/foundation/theme/ThemeProvider";
import { Button } from "@/foundation/ui/button";
import * as DialogPrimitive from "@radix-ui/react-dialog";
import { Dialog, DialogClose, DialogDescription, DialogOverlay, DialogPortal, DialogTitle } from "@/foundation/ui/dialog";
import { cn } from "@/foundation/cn";
import { Brand } from "./Brand";

export type HeaderState = "pending" | "hidden" | "signed-out";

/** Which header shows: a sign-in request first, then a session, else the signed-out header. */
export function headerState({ isLoading, isAuthenticated }: { isLoading: boolean; isAuthenticated: boolean }): HeaderState {
  if (isLoading) return "pending";
  if (isAuthenticated) return "hidden";
  return "signed-out";
}

const bar = "sticky top-0 z-40 border-b border-black/10 bg-[var(--landing-bg)]/90 backdrop-blur dark:border-white/10";
const primaryGradient = "bg-gradient-to-r from-[#3a86ff] to-[#265df2] text-white hover:opacity-90";
const signUpLook = "bg-[#ffbe0b] text-[#0b1b3f] hover:bg-[#ffd67a]";

function ThemeButton() {
  const { isDark, toggle, mounted } = useThemeSwitch();
  return (
    <Button variant="ghost" size="icon" aria-label="Switch between light and dark theme" disabled={!mounted} onClick={toggle}>
      {isDark ? <Sun /> : <Moon />}
    </Button>
  );
}

function Placeholder({ className }: { className: string }) {
  return <span aria-hidden data-slot="header-placeholder" className={cn("animate-pulse rounded-md bg-gray-300/70 dark:bg-gray-600/60", className)} />;
}

export function Header() {
  const { isLoading, isAuthenticated } = useAuth();
  const state = headerState({ isLoading, isAuthenticated });
  if (state === "hidden") return null;
  return (
    <header className={bar} data-header-state={state}>
      <div className="mx-auto flex h-16 w-full max-w-6xl items-center justify-between px-4">
        <Link href={state === "pending" ? "/" : "/signin"} aria-label="Quenlo home">
          <Brand />
        </Link>
        {state === "pending" ? <PendingActions /> : <SignedOutActions />}
      </div>
    </header>
  );
}

function PendingActions() {
  return (
    <div className="flex items-center gap-2">
      <div className="hidden items-center gap-2 md:flex">
        <ThemeButton />
        <Placeholder className="h-9 w-20" />
        <Placeholder className="h-9 w-20" />
      </div>
      <Placeholder className="size-9 md:hidden" />
    </div>
  );
}

function SignedOutActions() {
  const { mounted } = useThemeSwitch();
  const [open, setOpen] = useState(false);
  return (
    <>
      <div className="hidden items-center gap-2 lg:flex">
        <ThemeButton />
        <Button asChild className={primaryGradient}>
          <Link href="/signin">Sign In</Link>
        </Button>
        <Button asChild className={signUpLook}>
          <Link href="/signup">Sign Up</Link>
        </Button>
      </div>
      <Button variant="ghost" size="icon" className="lg:hidden" aria-label="Open menu" disabled={!mounted} onClick={() => setOpen(true)}>
        <Menu />
      </Button>
      {mounted && <SideSheet open={open} onOpenChange={setOpen} />}
    </>
  );
}

function SideSheet({ open, onOpenChange }: { open: boolean; onOpenChange: (open: boolean) => void }) {
  const { isDark, toggle } = useThemeSwitch();
  const close = () => onOpenChange(false);
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogPortal>
        <DialogOverlay className="bg-black/40" />
        <DialogPrimitive.Content
          data-slot="side-sheet"
          className="fixed inset-y-0 right-0 z-50 flex w-72 max-w-[85vw] flex-col gap-4 border-l border-border bg-background p-5 shadow-lg motion-safe:animate-[qn-sheet-in_200ms_ease-out]"
        >
        <div className="flex items-center justify-between">
          <DialogTitle>Menu</DialogTitle>
          <DialogClose asChild>
            <Button variant="ghost" size="icon" aria-label="Close menu">
              <X />
            </Button>
          </DialogClose>
        </div>
        <DialogDescription className="sr-only">Theme, sign in and sign up</DialogDescription>
        <Button variant="outline" className="w-full justify-start" onClick={toggle}>
          {isDark ? <Sun /> : <Moon />}
          Theme
        </Button>
        <Button asChild className={cn("w-full", primaryGradient)}>
          <Link href="/signin" onClick={close}>
            Sign In
          </Link>
        </Button>
        <Button asChild className={cn("w-full", signUpLook)}>
          <Link href="/signup" onClick={close}>
            Sign Up
          </Link>
        </Button>
        </DialogPrimitive.Content>
      </DialogPortal>
    </Dialog>
  );
}
