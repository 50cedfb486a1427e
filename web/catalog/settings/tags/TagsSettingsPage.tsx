"use client";
// "/settings/tags": notes and tags on or off for the account, and while tags are on, the tags themselves.
import { NotebookPen, Pencil, Plus, Tag as TagIcon, Trash2 } from "lucide-react";
import { useEffect, useRef, useState, type FormEvent } from "react";
import { apiClient, isSessionExpiredError } from "@/foundation/api/client";
import { accountSetting, type Tag } from "@/foundation/api/records";
import { DEFAULT_PALETTE } from "@/foundation/colors";
import { useTags } from "@/foundation/tags";
import { useToast } from "@/foundation/toast/ToastProvider";
import { Button } from "@/foundation/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "@/foundation/ui/dialog";
import { Input } from "@/foundation/ui/input";
import { Label } from "@/foundation/ui/label";
import { useAuth } from "@/foundation/session/auth";
import { trackingLimits } from "@/tracking";
import { PaletteChooser } from "../frame/PaletteChooser";
import { AccountSwitchRow, SettingCard } from "../frame/SettingRows";
import { SettingsLayout, SettingsLoading } from "../frame/SettingsLayout";
import { carryingText, deletedText, joinWarning } from "./texts";

function messageOr(error: unknown, fallback: string): string {
  return error instanceof Error && error.message ? error.message : fallback;
}

export function TagsSettingsPage() {
  return (
    <SettingsLayout activeTab="tags">
      <TagsSettings />
    </SettingsLayout>
  );
}

function TagsSettings() {
  const { user } = useAuth();
  return (
    <div className="grid gap-4">
      <SettingCard>
        <AccountSwitchRow
          setting="notes_enabled"
          icon={<NotebookPen />}
          title="Notes"
          summary="Write down what a tracked stretch was about."
          details="You add a note from the entry you're editing in History. Turning this off stops new notes being written; the ones you have already written stay where they are."
        />
      </SettingCard>
      <SettingCard>
        <AccountSwitchRow
          setting="tags_enabled"
          icon={<TagIcon />}
          title="Tags"
          summary="Put your own words on tracked time, and filter by them."
          details="A tag goes on a stretch of time beside the activity it was, and your history and reports can then be filtered by it. Turning this off stops new tags being put on and takes the filters away; the tags already on your time stay where they are."
        />
      </SettingCard>
      {accountSetting(user, "tags_enabled") && <TagManager />}
    </div>
  );
}

type FormTarget = { kind: "new" } | { kind: "edit"; tag: Tag };

function TagManager() {
  const { tags, ready } = useTags(true);
  const [form, setForm] = useState<FormTarget | null>(null);
  const [deleting, setDeleting] = useState<Tag | null>(null);
  if (!ready) return <SettingsLoading text="Loading tags…" />;
  return (
    <section aria-label="Your tags" className="grid gap-3">
      <div className="flex justify-end">
        <Button onClick={() => setForm({ kind: "new" })}>
          <Plus />
          New tag
        </Button>
      </div>
      {tags.length === 0 ? (
        <p className="rounded-xl border border-dashed border-border p-6 text-sm text-muted-foreground">
          No tags yet. A tag is a word you put on a stretch of time beside the activity it was — “deep work”, “with the kids”, “billable” — so you can find and total that time later.
        </p>
      ) : (
        <ul aria-label="Tags" className="grid grid-cols-1 gap-2 md:grid-cols-2 lg:grid-cols-3">
          {tags.map((tag) => (
            <li key={tag.id} className="flex items-center gap-2 rounded-xl border border-border bg-card px-3 py-2">
              <span aria-hidden className="size-3 shrink-0 rounded-full" style={{ backgroundColor: tag.color || DEFAULT_PALETTE[0] }} />
              <span className="min-w-0 flex-1 truncate font-medium">{tag.name}</span>
              <Button variant="ghost" size="icon-sm" aria-label={`Edit ${tag.name}`} onClick={() => setForm({ kind: "edit", tag })}>
                <Pencil />
              </Button>
              <Button variant="ghost" size="icon-sm" aria-label={`Delete ${tag.name}`} onClick={() => setDeleting(tag)}>
                <Trash2 />
              </Button>
            </li>
          ))}
        </ul>
      )}
      {form && <TagFormDialog target={form} onClose={() => setForm(null)} />}
      {deleting && <TagDeleteDialog tag={deleting} onClose={() => setDeleting(null)} />}
    </section>
  );
}

function TagFormDialog({ target, onClose }: { target: FormTarget; onClose: () => void }) {
  const { create, update } = useTags(true);
  const { showToast } = useToast();
  const editing = target.kind === "edit" ? target.tag : null;
  const [name, setName] = useState(editing?.name ?? "");
  const [colour, setColour] = useState<string | null>(editing?.color || null);
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const trimmed = name.trim();

  const save = async (event: FormEvent) => {
    event.preventDefault();
    if (!trimmed || saving) return;
    setSaving(true);
    try {
      if (editing) {
        await update(editing.id, { name: trimmed, color: colour ?? "" });
        showToast("Tag updated", "success");
      } else {
        await create(trimmed, colour ?? undefined);
        showToast("Tag created", "success");
      }
      onClose();
    } catch (failure) {
      if (isSessionExpiredError(failure)) return onClose();
      setError(messageOr(failure, "Could not save that tag"));
    } finally {
      setSaving(false);
    }
  };

  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent>
        <form onSubmit={save} className="grid gap-4" noValidate>
          <DialogHeader>
            <DialogTitle>{editing ? "Edit tag" : "New tag"}</DialogTitle>
            <DialogDescription>
              {editing
                ? "Change what this tag is called, or the colour it is drawn in."
                : "A word you put on a stretch of time beside the activity it was."}
            </DialogDescription>
          </DialogHeader>
          <div className="grid gap-1.5">
            <Label htmlFor="tag-name">Name</Label>
            <Input
              id="tag-name"
              autoFocus
              maxLength={trackingLimits.tagNameMaxLength}
              placeholder="deep work"
              value={name}
              onChange={(e) => {
                setName(e.target.value.slice(0, trackingLimits.tagNameMaxLength));
                setError(null);
              }}
            />
          </div>
          <div className="grid gap-1.5">
            <span className="text-sm font-medium">Colour</span>
            <PaletteChooser value={colour} onChange={setColour} label="Colour" />
            {colour === null && (
              <p className="text-sm text-muted-foreground">Pick one, or leave it and the colour furthest from your other tags is chosen.</p>
            )}
          </div>
          {error && (
            <p role="alert" className="text-sm text-destructive">
              {error}
            </p>
          )}
          <DialogFooter>
            <Button type="button" variant="outline" onClick={onClose}>
              Cancel
            </Button>
            <Button type="submit" disabled={saving || !trimmed}>
              {editing ? "Save" : "Create"}
            </Button>
          </DialogFooter>
        </form>
      </DialogContent>
    </Dialog>
  );
}

interface Preview {
  entry_count: number;
  would_join_entries: number;
}

function TagDeleteDialog({ tag, onClose }: { tag: Tag; onClose: () => void }) {
  const { remove } = useTags(true);
  const { showToast } = useToast();
  const [preview, setPreview] = useState<Preview | "loading" | "failed">("loading");
  const closed = useRef(false);

  useEffect(() => {
    let live = true;
    apiClient
      .getTagDeletionPreview(tag.id)
      .then((answer) => live && setPreview(answer))
      .catch(() => live && setPreview("failed"));
    return () => {
      live = false;
    };
  }, [tag.id]);

  const confirm = async () => {
    if (closed.current) return;
    closed.current = true;
    onClose();
    try {
      const answer = await remove(tag.id);
      showToast(deletedText(answer?.merged_entry_ids?.length ?? 0), "success");
    } catch (failure) {
      if (!isSessionExpiredError(failure)) showToast(messageOr(failure, "Could not delete that tag"), "error");
    }
  };

  const warning = typeof preview === "object" ? joinWarning(preview.would_join_entries) : null;
  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>Delete “{tag.name}”?</DialogTitle>
          <DialogDescription>It comes off every stretch of time carrying it. No recorded time is lost, and this cannot be undone.</DialogDescription>
        </DialogHeader>
        {preview === "loading" && (
          <p role="status" className="text-sm text-muted-foreground">
            Checking…
          </p>
        )}
        {typeof preview === "object" && <p className="text-sm">{carryingText(preview.entry_count)}</p>}
        {warning && (
          <p role="alert" className="rounded-md border border-amber-500/40 bg-amber-500/10 p-2 text-sm">
            {warning}
          </p>
        )}
        <DialogFooter>
          <Button variant="outline" onClick={onClose}>
            Cancel
          </Button>
          <Button variant="destructive" onClick={() => void confirm()}>
            Delete
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
