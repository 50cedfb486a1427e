"use client";
// The note and tags of one running session with their "reuse next time" boxes, and Cancel and Save:
// the body of the band's description dialog and of the floating panel's describe pane.
import { useId } from "react";
import { Button } from "@/foundation/ui/button";
import { Checkbox } from "@/foundation/ui/controls";
import { Label } from "@/foundation/ui/label";
import { trackingLimits } from "@/tracking";
import { NoteBox, TagChooser, type useEntryDescribe } from "../describe";

export interface DescriptionFieldsProps {
  describe: ReturnType<typeof useEntryDescribe>;
  notes: boolean;
  tags: boolean;
  notePlaceholder: string;
  noteRows?: number;
  /** A heading above the note ("Note" in the panel). */
  noteHeading?: string;
  /** The tag chooser as a popover (the panel), telling when its list opens. */
  tagsPopover?: boolean;
  onTagListOpen?(open: boolean): void;
  /** After Cancel, or a save that succeeded. */
  onDone(): void;
}

const REUSE = "Reuse next time for this activity";

export function DescriptionFields({
  describe: d,
  notes,
  tags,
  notePlaceholder,
  noteRows = 4,
  noteHeading,
  tagsPopover = false,
  onTagListOpen,
  onDone,
}: DescriptionFieldsProps) {
  const noteKept = useId();
  const tagsKept = useId();
  const save = async () => {
    if (await d.save()) onDone();
  };
  return (
    <div className="flex flex-col gap-3">
      {notes && (
        <div className="flex flex-col gap-1.5">
          {noteHeading && <h3 className="text-xs font-semibold uppercase tracking-wide text-muted-foreground">{noteHeading}</h3>}
          <NoteBox
            value={d.draftNote}
            onChange={(v) => d.setDraftNote(v.slice(0, trackingLimits.noteMaxLength))}
            tagValue={d.draftTags}
            onTagChange={d.setDraftTags}
            tagsEnabled={tags}
            placeholder={notePlaceholder}
            maxLength={trackingLimits.noteMaxLength}
            rows={noteRows}
            autoFocus
          />
          <div className="flex items-center gap-2">
            <Checkbox id={noteKept} checked={d.draftNoteKept} disabled={d.draftNote.trim() === ""} onCheckedChange={(v) => d.setDraftNoteKept(v === true)} />
            <Label htmlFor={noteKept} className="text-xs font-normal">
              {REUSE}
            </Label>
          </div>
        </div>
      )}
      {tags && (
        <div className="flex flex-col gap-1.5">
          <TagChooser value={d.draftTags} onChange={d.setDraftTags} label={notes ? "Tags" : undefined} popoverOnly={tagsPopover} onOpenChange={onTagListOpen} />
          <div className="flex items-center gap-2">
            <Checkbox id={tagsKept} checked={d.draftTagsKept} disabled={d.draftTags.length === 0} onCheckedChange={(v) => d.setDraftTagsKept(v === true)} />
            <Label htmlFor={tagsKept} className="text-xs font-normal">
              {REUSE}
            </Label>
          </div>
        </div>
      )}
      <div className="flex justify-end gap-2">
        <Button variant="outline" size="sm" onClick={onDone}>
          Cancel
        </Button>
        <Button size="sm" disabled={d.saving} onClick={() => void save()}>
          {d.saving ? "Saving..." : "Save"}
        </Button>
      </div>
    </div>
  );
}
