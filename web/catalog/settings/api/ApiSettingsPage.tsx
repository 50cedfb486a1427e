"use client";
// "/settings/api": the assistants connected to the account, and personal access tokens for the API. A new
// token's value exists only in this page's state until "I have copied it" or until the page is left, and
// its card is kept out of analytics and session recordings.
import { Bot, Copy, KeyRound, Loader2 } from "lucide-react";
import { useCallback, useEffect, useRef, useState, type FormEvent, type ReactNode } from "react";
import { apiClient, isSessionExpiredError } from "@/foundation/api/client";
import type { AccessToken, AssistantConnection } from "@/foundation/api/records";
import { copyText } from "@/foundation/clipboard";
import { cn } from "@/foundation/cn";
import { OfflineGate, useDisplayedOnline } from "@/foundation/connectivity";
import { siteAddress } from "@/foundation/externalUrl";
import { NO_CAPTURE_CLASS } from "@/foundation/analytics";
import { settings } from "@/foundation/settings";
import { useToast } from "@/foundation/toast/ToastProvider";
import { Accordion, AccordionContent, AccordionItem, AccordionTrigger } from "@/foundation/ui/accordion";
import { Button } from "@/foundation/ui/button";
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "@/foundation/ui/card";
import { Checkbox } from "@/foundation/ui/controls";
import { Input } from "@/foundation/ui/input";
import { Label } from "@/foundation/ui/label";
import { ExternalLink } from "../frame/ExternalLink";
import { SettingsLayout } from "../frame/SettingsLayout";
import { assistantExamples, connectionScopes, connectionToasts, tokenLine, tokenToasts } from "./texts";

const site = (path: string) => siteAddress(settings.siteUrl, path);
export const siteLinks = {
  apiReference: site("/docs/api"),
  apiOverview: site("/time-tracking-api"),
  claudeGuide: site("/mcp#claude"),
  chatgptGuide: site("/mcp#chatgpt"),
};

function messageOr(error: unknown, fallback: string): string {
  return error instanceof Error && error.message ? error.message : fallback;
}

/** Shows a failure as a toast; an ended session needs none (the page is about to leave). */
function useFailureToast() {
  const { showToast } = useToast();
  return useCallback(
    (error: unknown, fallback: string) => {
      if (!isSessionExpiredError(error)) showToast(messageOr(error, fallback), "error");
    },
    [showToast],
  );
}

/** Copies a text and tells how it went; `byHand` when the clipboard refuses. */
function useCopyTold(byHand: string) {
  const { showToast } = useToast();
  return async (text: string) => {
    if (await copyText(text)) showToast(tokenToasts.copied, "success");
    else showToast(byHand, "error");
  };
}

/** Ends one row on the service (a revoke, a withdrawal), reads the list again and tells how it went. */
function useRemovalTold(read: () => Promise<void>) {
  const { showToast } = useToast();
  const fail = useFailureToast();
  return async (remove: () => Promise<void>, done: string, failed: string) => {
    try {
      await remove();
      await read();
      showToast(done, "success");
    } catch (error) {
      fail(error, failed);
    }
  };
}

function ApiCard({ icon, title, description, children }: { icon: ReactNode; title: string; description: ReactNode; children: ReactNode }) {
  return (
    <Card>
      <CardHeader>
        <CardTitle className="flex items-center gap-2 [&_svg]:size-5">
          {icon}
          <h2>{title}</h2>
        </CardTitle>
        <CardDescription>{description}</CardDescription>
      </CardHeader>
      <CardContent className="grid gap-4">{children}</CardContent>
    </Card>
  );
}

export function ApiSettingsPage() {
  return (
    <SettingsLayout activeTab="api">
      <div className="grid gap-6">
        <AssistantsCard />
        <TokensCard />
      </div>
    </SettingsLayout>
  );
}

function ReadingLine({ text }: { text: string }) {
  return (
    <p role="status" className="py-3 text-sm text-muted-foreground">
      {text}
    </p>
  );
}

// --- connected assistants -------------------------------------------------------------------------

function AssistantsCard() {
  const fail = useFailureToast();
  const [connections, setConnections] = useState<AssistantConnection[] | null>(null);
  const [address, setAddress] = useState<string | null>(null);

  const read = useCallback(async () => {
    try {
      const answer = await apiClient.listConnections();
      setConnections(answer.connections);
      setAddress(answer.mcp_server_url);
    } catch (error) {
      fail(error, connectionToasts.readFailed);
    }
  }, [fail]);
  useEffect(() => void read(), [read]);

  const copy = useCopyTold(connectionToasts.copyByHand);
  const copyAddress = () => (address ? copy(address) : undefined);
  const removal = useRemovalTold(read);
  const withdraw = (connection: AssistantConnection) =>
    removal(
      () => apiClient.withdrawConnection(connection.id),
      connectionToasts.withdrawn(connection.client_name),
      connectionToasts.withdrawFailed,
    );

  return (
    <ApiCard
      icon={<Bot aria-hidden />}
      title="Connected assistants"
      description="You can let an AI assistant read your tracked time and record time for you, by connecting it to Quenlo. It never sees your password, and you can withdraw it here at any time."
    >
        <div className="grid gap-1.5">
          <span className="text-sm font-medium">The address to give your assistant</span>
          <div className="flex items-center gap-2">
            <code className="min-w-0 flex-1 truncate rounded-md bg-muted px-3 py-2 text-sm" aria-label="Assistant address">
              {address ?? "…"}
            </code>
            <Button variant="outline" onClick={() => void copyAddress()} disabled={!address}>
              <Copy />
              Copy
            </Button>
          </div>
        </div>
        <Accordion type="single" collapsible>
          <AccordionItem value="how">
            <AccordionTrigger>How to connect</AccordionTrigger>
            <AccordionContent className="grid gap-3 text-sm">
              <div>
                <h3 className="font-medium">Claude</h3>
                <p className="text-muted-foreground">
                  Customize → Connectors → Add → Add custom connector. Paste the address above, then approve the connection on the Quenlo page that opens. Works on every plan, including the free one.
                </p>
                <ExternalLink href={siteLinks.claudeGuide}>Claude, step by step with pictures</ExternalLink>
              </div>
              <div>
                <h3 className="font-medium">ChatGPT</h3>
                <p className="text-muted-foreground">
                  On the website or in the desktop app: Plugins → Add → Add custom MCP server. Paste the address above, choose OAuth, confirm the warning and create it, then connect when asked. Which plans may add one is up to OpenAI.
                </p>
                <ExternalLink href={siteLinks.chatgptGuide}>ChatGPT, step by step with pictures</ExternalLink>
              </div>
              <div>
                <h3 className="font-medium">Anything else</h3>
                <p className="text-muted-foreground">
                  Any application that supports remote MCP connectors takes the same address. The tools it offers are listed in the{" "}
                  <ExternalLink href={siteLinks.apiReference}>API reference</ExternalLink>.
                </p>
              </div>
            </AccordionContent>
          </AccordionItem>
        </Accordion>
        <div className="grid gap-1 text-sm">
          <h3 className="font-medium">Things to ask once it is connected</h3>
          <ul className="text-muted-foreground">
            {assistantExamples.map((example) => (
              <li key={example}>· {example}</li>
            ))}
          </ul>
          <p className="mt-1 text-muted-foreground">
            An assistant can read your tracked time and change it — correct a stretch, divide one, remove one — and make or rename your activities and categories. It cannot reach your password, your email address or your payment details.
          </p>
        </div>
        {connections === null ? (
          <ReadingLine text="Reading your connections…" />
        ) : connections.length === 0 ? (
          <p className="text-sm text-muted-foreground">Nothing is connected yet. Follow the steps above to connect one.</p>
        ) : (
          <ul aria-label="Connected assistants" className="divide-y divide-border rounded-lg border border-border">
            {connections.map((connection) => (
              <li key={connection.id} className="flex items-center gap-3 px-3 py-2">
                <div className="min-w-0 flex-1">
                  <p className="font-medium">{connection.client_name}</p>
                  <p className="text-sm text-muted-foreground">{connectionScopes(connection)}</p>
                </div>
                <Button variant="outline" size="sm" onClick={() => void withdraw(connection)}>
                  Withdraw
                </Button>
              </li>
            ))}
          </ul>
        )}
    </ApiCard>
  );
}

// --- personal access tokens -----------------------------------------------------------------------

interface ScopeOffer {
  scope: string;
  label: string;
}

function TokensCard() {
  const { showToast } = useToast();
  const fail = useFailureToast();
  const online = useDisplayedOnline();
  const [tokens, setTokens] = useState<AccessToken[] | null>(null);
  const [offered, setOffered] = useState<ScopeOffer[]>([]);
  const [name, setName] = useState("");
  const [chosen, setChosen] = useState<string[]>(["time:read"]);
  const [creating, setCreating] = useState(false);
  const running = useRef(false);
  // The new token's value: only here, so it goes with the page and with "I have copied it".
  const [fresh, setFresh] = useState<string | null>(null);

  const read = useCallback(async () => {
    try {
      const answer = await apiClient.listAccessTokens();
      setTokens(answer.tokens);
      setOffered(answer.scopes);
    } catch (error) {
      fail(error, tokenToasts.readFailed);
    }
  }, [fail]);
  useEffect(() => void read(), [read]);

  const toggleScope = (scope: string, on: boolean) =>
    setChosen((list) => (on ? (list.includes(scope) ? list : [...list, scope]) : list.filter((s) => s !== scope)));

  const create = async (event: FormEvent) => {
    event.preventDefault();
    if (running.current) return;
    const trimmed = name.trim();
    if (!trimmed) return showToast(tokenToasts.noName, "error");
    if (chosen.length === 0) return showToast(tokenToasts.noScope, "error");
    running.current = true;
    setCreating(true);
    try {
      const created = await apiClient.createAccessToken(trimmed, chosen);
      setFresh(created.value ?? null);
      setName("");
      void read();
    } catch (error) {
      fail(error, tokenToasts.createFailed);
    } finally {
      running.current = false;
      setCreating(false);
    }
  };

  const removal = useRemovalTold(read);
  const revoke = (token: AccessToken) =>
    removal(() => apiClient.revokeAccessToken(token.id), tokenToasts.revoked(token.name), tokenToasts.revokeFailed);

  return (
    <ApiCard
      icon={<KeyRound aria-hidden />}
      title="Personal access tokens"
      description={
        <>
          A token lets a program you run read your tracked time through the Quenlo API, without being given your password. Revoke one at any time and it stops working immediately.{" "}
          <ExternalLink href={siteLinks.apiOverview}>What the API can do</ExternalLink>
          {" · "}
          <ExternalLink href={siteLinks.apiReference}>API reference</ExternalLink>
        </>
      }
    >
        <form onSubmit={create} className="grid gap-3" noValidate>
          <div className="grid gap-1.5">
            <Label htmlFor="token-name">Name</Label>
            <Input id="token-name" value={name} placeholder="Weekly report script" onChange={(e) => setName(e.target.value)} />
          </div>
          <fieldset className="grid gap-2">
            <legend className="mb-1 text-sm font-medium">What it may do</legend>
            {offered.map((offer) => (
              <label key={offer.scope} className="flex items-center gap-2 text-sm">
                <Checkbox checked={chosen.includes(offer.scope)} onCheckedChange={(v) => toggleScope(offer.scope, v === true)} />
                {offer.label}
              </label>
            ))}
          </fieldset>
          <div>
            <OfflineGate>
              <Button type="submit" disabled={creating || !online}>
                {creating && <Loader2 aria-hidden className="animate-spin" />}
                Create token
              </Button>
            </OfflineGate>
          </div>
        </form>
        {fresh && <NewTokenValue value={fresh} onDone={() => setFresh(null)} />}
        {tokens === null ? (
          <ReadingLine text="Reading your tokens…" />
        ) : tokens.length === 0 ? (
          <p className="text-sm text-muted-foreground">This account has no tokens yet.</p>
        ) : (
          <ul aria-label="Personal access tokens" className="divide-y divide-border rounded-lg border border-border">
            {tokens.map((token) => (
              <li key={token.id} className="flex items-center gap-3 px-3 py-2">
                <div className="min-w-0 flex-1">
                  <p className={cn("font-medium", token.revoked_at && "text-muted-foreground line-through")}>{token.name}</p>
                  <p className="text-sm text-muted-foreground">{tokenLine(token)}</p>
                </div>
                {!token.revoked_at && (
                  <Button variant="outline" size="sm" onClick={() => void revoke(token)}>
                    Revoke
                  </Button>
                )}
              </li>
            ))}
          </ul>
        )}
    </ApiCard>
  );
}

function NewTokenValue({ value, onDone }: { value: string; onDone: () => void }) {
  const copy = useCopyTold(tokenToasts.copyByHand);
  return (
    <section
      aria-label="Copy this now"
      className={cn(NO_CAPTURE_CLASS, "grid gap-3 rounded-lg border border-amber-500/50 bg-amber-500/10 p-4")}
    >
      <h3 className="font-semibold">Copy this now</h3>
      <p className="text-sm">
        It is not shown again, and it cannot be recovered from Quenlo. If you lose it, create another token. Send it as{" "}
        <code className="rounded bg-muted px-1">Authorization: Bearer &lt;token&gt;</code> — the{" "}
        <ExternalLink href={siteLinks.apiReference}>API reference</ExternalLink> has every request.
      </p>
      <pre className="overflow-x-auto rounded-md bg-muted px-3 py-2 text-sm">
        <code data-slot="token-value">{value}</code>
      </pre>
      <div className="flex gap-2">
        <Button variant="outline" onClick={() => void copy(value)}>
          <Copy />
          Copy
        </Button>
        <Button onClick={onDone}>I have copied it</Button>
      </div>
    </section>
  );
}
