"use client";
// "/settings/developer": only while developer mode is on. Points this device at another service base,
// forces the offline state, shows and flushes the offline queue, clears local data, leaves the mode.
// Clearing acts on the signed-in account's segments and asks first when some were never uploaded.
import { useRouter } from "next/navigation";
import { RefreshCw } from "lucide-react";
import { useCallback, useEffect, useState, type ReactNode } from "react";
import type { OfflineSegment } from "@/foundation/api/records";
import { cn } from "@/foundation/cn";
import { setForceOffline, useIsForceOffline, useIsOnline } from "@/foundation/connectivity";
import {
  apiBasePresets,
  checkApiBase,
  setApiBaseOverride,
  setDeveloperMode,
  storedApiBaseOverride,
  useDeveloperMode,
} from "@/foundation/devMode";
import { offlineDb } from "@/foundation/offline/offlineDb";
import { useAuth } from "@/foundation/session/auth";
import { dataStore } from "@/foundation/store/dataStore";
import { useToast } from "@/foundation/toast/ToastProvider";
import { Button } from "@/foundation/ui/button";
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "@/foundation/ui/card";
import { Switch } from "@/foundation/ui/controls";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "@/foundation/ui/dialog";
import { Input } from "@/foundation/ui/input";
import { syncOfflineSegments } from "@/tracking";
import { SettingsLayout } from "../frame/SettingsLayout";
import { isPending, pendingWarning, segmentSpan, summariseQueue } from "./queue";

type BaseChoice = "production" | "local" | "manual";

export const manualBasePlaceholder = "https://192.168.1.20:8000/api/";

function choiceOf(stored: string): BaseChoice {
  if (stored === apiBasePresets.production) return "production";
  if (stored === apiBasePresets.local) return "local";
  return "manual";
}

export function DeveloperSettingsPage() {
  const on = useDeveloperMode();
  const router = useRouter();
  useEffect(() => {
    if (!on) router.replace("/settings");
  }, [on, router]);
  if (!on) return null;
  return (
    <SettingsLayout activeTab="developer">
      <div className="grid gap-6">
        <ApiBaseCard />
        <ForceOfflineCard />
        <QueueAndData />
        <DisableCard />
      </div>
    </SettingsLayout>
  );
}

function DevCard({ title, description, children }: { title: string; description: ReactNode; children: ReactNode }) {
  return (
    <Card>
      <CardHeader>
        <CardTitle>
          <h2>{title}</h2>
        </CardTitle>
        <CardDescription>{description}</CardDescription>
      </CardHeader>
      <CardContent className="grid gap-3">{children}</CardContent>
    </Card>
  );
}

function ApiBaseCard() {
  const { showToast } = useToast();
  const [stored] = useState(() => storedApiBaseOverride().trim() || apiBasePresets.production);
  const [choice, setChoice] = useState<BaseChoice>(() => choiceOf(stored));
  const [manual, setManual] = useState(() => (choiceOf(stored) === "manual" ? stored : ""));
  const [active, setActive] = useState(stored);
  const [error, setError] = useState<string | null>(null);

  const preset = (which: "production" | "local") => {
    setChoice(which);
    setError(null);
    setApiBaseOverride(apiBasePresets[which]);
    setActive(apiBasePresets[which]);
    showToast(`Switched to ${which === "production" ? "Production" : "Local"} — reload the app to apply`, "success");
  };
  const saveManual = () => {
    const check = checkApiBase(manual);
    if (!check.ok) return setError(check.reason);
    setError(null);
    setApiBaseOverride(manual);
    setActive(manual.trim());
    showToast("API override saved — reload the app to apply", "success");
  };

  const choices: { id: BaseChoice; label: string; pick: () => void }[] = [
    { id: "production", label: "Production", pick: () => preset("production") },
    { id: "local", label: "Local", pick: () => preset("local") },
    { id: "manual", label: "Manual", pick: () => setChoice("manual") },
  ];
  return (
    <DevCard title="API base URL" description="Point this device at a different backend without rebuilding. Reload after changing.">
      <div role="group" aria-label="API base" className="flex gap-2">
        {choices.map((c) => (
          <Button key={c.id} variant={choice === c.id ? "default" : "outline"} aria-pressed={choice === c.id} onClick={c.pick}>
            {c.label}
          </Button>
        ))}
      </div>
      {choice === "manual" && (
        <div className="grid gap-1.5">
          <div className="flex gap-2">
            <Input
              type="url"
              inputMode="url"
              autoCapitalize="off"
              autoCorrect="off"
              spellCheck={false}
              aria-label="Manual API base"
              aria-invalid={error ? true : undefined}
              placeholder={manualBasePlaceholder}
              value={manual}
              onChange={(e) => {
                setManual(e.target.value);
                setError(null);
              }}
            />
            <Button onClick={saveManual} disabled={manual.trim() === ""}>
              Save
            </Button>
          </div>
          {error && (
            <p role="alert" className="text-sm text-destructive">
              {error}
            </p>
          )}
          <p className="text-sm text-muted-foreground">
            Include the trailing <code>/api/</code>.
          </p>
        </div>
      )}
      <p className="text-sm">
        Active: <code>{active || "—"}</code>
      </p>
    </DevCard>
  );
}

function ForceOfflineCard() {
  const forced = useIsForceOffline();
  return (
    <DevCard title="Force offline" description="Simulate the backend being unreachable — all requests fail as if offline.">
      <label className="flex items-center gap-3 text-sm">
        <Switch checked={forced} onCheckedChange={(on) => setForceOffline(on)} aria-label="Force offline" />
        {forced ? "Forced offline" : "Off"}
      </label>
    </DevCard>
  );
}

interface Confirmation {
  title: string;
  text: string;
  action: string;
  run: () => Promise<void>;
}

function QueueAndData() {
  const { user } = useAuth();
  const { showToast } = useToast();
  const online = useIsOnline();
  const [segments, setSegments] = useState<OfflineSegment[]>([]);
  const [syncing, setSyncing] = useState(false);
  const [confirm, setConfirm] = useState<Confirmation | null>(null);
  const userId = user?.id ?? null;
  const queue = summariseQueue(segments, userId);

  const read = useCallback(async () => setSegments(await offlineDb.listSegments()), []);
  useEffect(() => void read(), [read]);

  const removeOwn = async () => {
    // Read again at the moment of clearing: a segment recorded meanwhile is not the user's to lose unasked.
    const now = summariseQueue(await offlineDb.listSegments(), userId);
    for (const segment of now.own) await offlineDb.deleteSegment(segment.client_id);
  };

  const forceSync = async () => {
    setSyncing(true);
    try {
      const synced = await syncOfflineSegments(userId);
      if (synced) showToast("Synced pending segments", "success");
      else showToast("Nothing synced (offline or empty queue)", "error");
    } finally {
      setSyncing(false);
      await read();
    }
  };

  /** Runs a clearing at once, or after a confirmation when this account has segments never uploaded. */
  const guarded = (title: string, action: string, button: string, run: () => Promise<void>) => {
    if (queue.ownPending === 0) return void run();
    setConfirm({ title, text: pendingWarning(queue.ownPending, queue.others, action), action: button, run });
  };

  const clearQueue = async () => {
    await removeOwn();
    showToast("Offline queue cleared", "success");
    await read();
  };
  const clearLocalData = async () => {
    await removeOwn();
    await offlineDb.clearMeta();
    dataStore.clearCache();
    showToast("Local data cleared", "success");
    await read();
  };

  return (
    <>
      <DevCard
        title="Offline queue"
        description={
          <span className="flex flex-wrap items-center gap-2">
            <span>
              {queue.pending} pending · {queue.total} total · {online ? "online" : "offline"}
            </span>
            <Button variant="ghost" size="sm" onClick={() => void read()}>
              <RefreshCw />
              Refresh
            </Button>
          </span>
        }
      >
        {queue.total > 0 && (
          <ul aria-label="Offline segments" className="divide-y divide-border rounded-lg border border-border text-sm">
            {queue.sorted.map((segment) => (
              <li key={segment.client_id} className="flex flex-wrap items-center gap-x-3 gap-y-1 px-3 py-2">
                <span className="min-w-32 flex-1 font-medium">{segment.activity_snapshot?.name || "—"}</span>
                <span className="font-mono text-xs text-muted-foreground">{segmentSpan(segment)}</span>
                <span className={cn("text-xs font-medium", isPending(segment) ? "text-amber-600" : "text-emerald-600")}>
                  {segment.status}
                </span>
              </li>
            ))}
          </ul>
        )}
        {queue.others > 0 && (
          <p className="text-sm text-muted-foreground">
            {queue.others === 1 ? "1 segment belongs" : `${queue.others} segments belong`} to other accounts on this device; clearing leaves them.
          </p>
        )}
        <div className="flex flex-wrap gap-2">
          <Button onClick={() => void forceSync()} disabled={queue.pending === 0 || syncing}>
            Force sync now
          </Button>
          <Button
            variant="outline"
            onClick={() => guarded("Clear the offline queue?", "Clearing the queue", "Clear queue", clearQueue)}
            disabled={queue.own.length === 0}
          >
            Clear queue
          </Button>
        </div>
      </DevCard>
      <DevCard
        title="Clear local data"
        description="Wipe the offline database (queue, mirrored session, cached activities/areas) and the in-memory cache. Does not touch your account or server data."
      >
        <div>
          <Button variant="destructive" onClick={() => guarded("Clear local data?", "Clearing local data", "Clear local data", clearLocalData)}>
            Clear local data
          </Button>
        </div>
      </DevCard>
      {confirm && (
        <Dialog open onOpenChange={(open) => !open && setConfirm(null)}>
          <DialogContent>
            <DialogHeader>
              <DialogTitle>{confirm.title}</DialogTitle>
              <DialogDescription>{confirm.text}</DialogDescription>
            </DialogHeader>
            <DialogFooter>
              <Button variant="outline" onClick={() => setConfirm(null)}>
                Cancel
              </Button>
              <Button
                variant="destructive"
                onClick={() => {
                  const run = confirm.run;
                  setConfirm(null);
                  void run();
                }}
              >
                {confirm.action}
              </Button>
            </DialogFooter>
          </DialogContent>
        </Dialog>
      )}
    </>
  );
}

function DisableCard() {
  const { showToast } = useToast();
  const router = useRouter();
  const disable = () => {
    setForceOffline(false);
    setDeveloperMode(false);
    showToast("Developer mode disabled", "success");
    router.replace("/settings");
  };
  return (
    <DevCard title="Disable developer mode" description="Hides this panel and clears the API override. Re-unlock by tapping the version 7×.">
      <div>
        <Button variant="outline" onClick={disable}>
          Disable
        </Button>
      </div>
    </DevCard>
  );
}
