// The tags an entry carries, as chips or as small dots.
import { cn } from "@/foundation/cn";
import type { EntryTag } from "@/foundation/api/records";
import { DEFAULT_TAG_COLOR } from "./noteTags";

export interface EntryTagsProps {
  tags: ReadonlyArray<EntryTag> | null | undefined;
  className?: string;
  size?: "normal" | "small" | "dots";
}

export function EntryTags({ tags, className, size = "normal" }: EntryTagsProps) {
  if (!tags || tags.length === 0) return null;
  if (size === "dots") {
    return (
      <span className={cn("inline-flex items-center gap-1", className)} data-slot="entry-tags">
        {tags.map((tag) => (
          <span
            key={tag.tag_id}
            role="img"
            title={tag.name}
            aria-label={tag.name}
            className="size-2 shrink-0 rounded-full"
            style={{ backgroundColor: tag.color || DEFAULT_TAG_COLOR }}
          />
        ))}
      </span>
    );
  }
  return (
    <span className={cn("inline-flex flex-wrap items-center gap-1", className)} data-slot="entry-tags">
      {tags.map((tag) => (
        <span
          key={tag.tag_id}
          title={tag.name}
          className={cn(
            "inline-flex max-w-48 items-center gap-1 rounded-full border border-border px-1.5",
            size === "small" ? "text-[10px] leading-4" : "text-xs leading-5",
          )}
        >
          <span aria-hidden className="size-1.5 shrink-0 rounded-full" style={{ backgroundColor: tag.color || DEFAULT_TAG_COLOR }} />
          <span className="truncate">{tag.name}</span>
        </span>
      ))}
    </span>
  );
}
