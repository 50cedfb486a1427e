"use client";
// The 30 palette colours as round buttons; the chosen one is ringed.
import { Check } from "lucide-react";
import { DEFAULT_PALETTE } from "@/foundation/colors";
import { cn } from "@/foundation/cn";

export function PaletteChooser({ value, onChange, label }: { value: string | null; onChange: (colour: string) => void; label: string }) {
  return (
    <div role="group" aria-label={label} className="grid grid-cols-10 gap-2">
      {DEFAULT_PALETTE.map((colour) => {
        const chosen = value?.toLowerCase() === colour;
        return (
          <button
            key={colour}
            type="button"
            aria-label={`Select color ${colour}`}
            aria-pressed={chosen}
            onClick={() => onChange(colour)}
            className={cn(
              "flex size-7 items-center justify-center rounded-full outline-none transition-transform hover:scale-110 focus-visible:ring-[3px] focus-visible:ring-ring/50",
              chosen && "ring-2 ring-foreground ring-offset-2 ring-offset-background",
            )}
            style={{ backgroundColor: colour }}
          >
            {chosen && <Check aria-hidden className="size-4 text-white" />}
          </button>
        );
      })}
    </div>
  );
}
