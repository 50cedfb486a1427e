"use client";
// The category form (add or edit) and the delete confirmation with its refusal state.
import { AlertTriangle } from "lucide-react";
import { useState, type FormEvent } from "react";
import { isSessionExpiredError } from "@/foundation/api/client";
import type { Area } from "@/foundation/api/records";
import { DEFAULT_PALETTE } from "@/foundation/colors";
import { useAreas } from "@/foundation/store/dataStore";
import { Button } from "@/foundation/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "@/foundation/ui/dialog";
import { Input } from "@/foundation/ui/input";
import { Label } from "@/foundation/ui/label";
import { PaletteChooser } from "../frame/PaletteChooser";

export type CategoryFormTarget = { kind: "new" } | { kind: "edit"; area: Area };

const nameRequired = "Name is required";

function errorMessage(error: unknown, fallback: string): string {
  return error instanceof Error && error.message ? error.message : fallback;
}

/** The first text of a field error, which the service gives as a text or a list of texts. */
function fieldText(value: unknown): string | null {
  if (typeof value === "string" && value) return value;
  if (Array.isArray(value)) return value.map(fieldText).find((t) => t) ?? null;
  return null;
}

export function CategoryFormDialog({ target, onClose }: { target: CategoryFormTarget; onClose: () => void }) {
  const { addArea, updateArea } = useAreas();
  const editing = target.kind === "edit" ? target.area : null;
  const [name, setName] = useState(editing?.name ?? "");
  const [colour, setColour] = useState(editing?.color || DEFAULT_PALETTE[0]);
  const [touched, setTouched] = useState(false);
  const [nameError, setNameError] = useState<string | null>(null);
  const [banner, setBanner] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const blank = name.trim() === "";

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    setTouched(true);
    if (blank || saving) return;
    const payload = { name, color: colour };
    if (editing) {
      onClose();
      // The store shows the change at once and puts the old copy back when the service refuses.
      void updateArea(editing.id, payload).catch(() => undefined);
      return;
    }
    setSaving(true);
    setNameError(null);
    setBanner(null);
    try {
      await addArea(payload);
      onClose();
    } catch (error) {
      if (isSessionExpiredError(error)) return;
      const fields = (error as { fieldErrors?: Record<string, unknown> }).fieldErrors;
      const text = fieldText(fields?.name);
      if (text) setNameError(text);
      else setBanner(errorMessage(error, "Failed to create area"));
    } finally {
      setSaving(false);
    }
  };

  const shownNameError = nameError ?? (touched && blank ? nameRequired : null);
  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent>
        <form onSubmit={submit} className="grid gap-4" noValidate>
          <DialogHeader>
            <DialogTitle>{editing ? "Edit Category" : "Add New Category"}</DialogTitle>
            <DialogDescription>{editing ? "Update category settings" : "Define a new category for your time"}</DialogDescription>
          </DialogHeader>
          {banner && (
            <p role="alert" className="flex gap-2 rounded-md border border-destructive/40 bg-destructive/10 p-2 text-sm text-destructive">
              <AlertTriangle aria-hidden className="mt-0.5 size-4 shrink-0" />
              {banner}
            </p>
          )}
          <div className="grid gap-1.5">
            <Label htmlFor="category-name">Category Name</Label>
            <Input
              id="category-name"
              value={name}
              placeholder="e.g., Sleep, Work, Exercise"
              aria-invalid={shownNameError ? true : undefined}
              aria-describedby={shownNameError ? "category-name-error" : undefined}
              onChange={(e) => {
                setName(e.target.value);
                setNameError(null);
              }}
              onBlur={() => setTouched(true)}
            />
            {shownNameError && (
              <p id="category-name-error" className="text-sm text-destructive">
                {shownNameError}
              </p>
            )}
          </div>
          <div className="grid gap-1.5">
            <span className="text-sm font-medium">Color</span>
            <PaletteChooser value={colour} onChange={setColour} label="Color" />
          </div>
          <DialogFooter>
            <Button type="button" variant="outline" onClick={onClose}>
              Cancel
            </Button>
            <Button type="submit" disabled={saving}>
              {editing ? "Update Category" : "Add Category"}
            </Button>
          </DialogFooter>
        </form>
      </DialogContent>
    </Dialog>
  );
}

export function CategoryDeleteDialog({ area, onClose }: { area: Area; onClose: () => void }) {
  const { deleteArea } = useAreas();
  const [refusal, setRefusal] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const confirm = async () => {
    setBusy(true);
    try {
      await deleteArea(area.id);
      onClose();
    } catch (error) {
      if (isSessionExpiredError(error)) return onClose();
      setRefusal(errorMessage(error, "Failed to delete category"));
    } finally {
      setBusy(false);
    }
  };

  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent>
        {refusal === null ? (
          <>
            <DialogHeader>
              <DialogTitle>Delete Category</DialogTitle>
              <DialogDescription>This action cannot be undone</DialogDescription>
            </DialogHeader>
            <p className="text-sm">
              Are you sure you want to delete &quot;{area.name}&quot;? All associated data will be permanently removed.
            </p>
            <DialogFooter>
              <Button variant="outline" onClick={onClose}>
                Cancel
              </Button>
              <Button variant="destructive" onClick={() => void confirm()} disabled={busy}>
                Delete Category
              </Button>
            </DialogFooter>
          </>
        ) : (
          <>
            <DialogHeader>
              <DialogTitle>Cannot Delete Category</DialogTitle>
              <DialogDescription>This category is in use</DialogDescription>
            </DialogHeader>
            <p role="alert" className="text-sm">
              {refusal}
            </p>
            <DialogFooter>
              <Button onClick={onClose}>Close</Button>
            </DialogFooter>
          </>
        )}
      </DialogContent>
    </Dialog>
  );
}
