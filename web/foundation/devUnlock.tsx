"use client";
// The hidden way into developer mode: seven quick clicks on the version number open a code prompt.
import { useRouter } from "next/navigation";
import { useRef, useState, type FormEvent, type ReactNode } from "react";
import { createUnlockCounter, isDeveloperCode, setDeveloperMode } from "./devMode";
import { useToast } from "./toast/ToastProvider";
import { Button } from "./ui/button";
import { Dialog, DialogContent, DialogFooter, DialogHeader, DialogTitle } from "./ui/dialog";
import { Input } from "./ui/input";

export const developerSettingsRoute = "/settings/developer";

export interface DeveloperUnlockProps {
  /** The version text that counts the clicks. */
  children: ReactNode;
  className?: string;
}

export function DeveloperUnlock({ children, className }: DeveloperUnlockProps) {
  const counter = useRef(createUnlockCounter());
  const [open, setOpen] = useState(false);
  const [code, setCode] = useState("");
  const { showToast } = useToast();
  const router = useRouter();

  const onVersionClick = () => {
    if (counter.current.click()) {
      setCode("");
      setOpen(true);
    }
  };

  const unlock = (event?: FormEvent) => {
    event?.preventDefault();
    setOpen(false);
    if (isDeveloperCode(code)) {
      setDeveloperMode(true);
      showToast("Developer mode enabled", "success");
      router.push(developerSettingsRoute);
    } else {
      setCode("");
      showToast("Incorrect code", "error");
    }
  };

  return (
    <>
      <span className={className} onClick={onVersionClick}>
        {children}
      </span>
      <Dialog open={open} onOpenChange={setOpen}>
        <DialogContent aria-describedby={undefined}>
          <form onSubmit={unlock} className="grid gap-4">
            <DialogHeader>
              <DialogTitle>Enter developer code</DialogTitle>
            </DialogHeader>
            <Input
              type="password"
              inputMode="numeric"
              pattern="[0-9]*"
              autoComplete="off"
              placeholder="••••"
              aria-label="Developer code"
              autoFocus
              value={code}
              onChange={(e) => setCode(e.target.value.replace(/\D/g, ""))}
            />
            <DialogFooter>
              <Button type="button" variant="outline" onClick={() => setOpen(false)}>
                Cancel
              </Button>
              <Button type="submit">Unlock</Button>
            </DialogFooter>
          </form>
        </DialogContent>
      </Dialog>
    </>
  );
}
