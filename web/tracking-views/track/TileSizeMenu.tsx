"use client";
// The tile size choice of the tiles view.
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuLabel, DropdownMenuTrigger } from "@/foundation/ui/dropdownMenu";
import type { TileSizeChoice } from "../tiles/tileLayout";

export const tileSizes: { value: TileSizeChoice; label: string; glyph: number }[] = [
  { value: "small", label: "Small", glyph: 8 },
  { value: "medium", label: "Medium", glyph: 10 },
  { value: "large", label: "Large", glyph: 13 },
  { value: "xlarge", label: "Extra large", glyph: 16 },
];

const Square = ({ px }: { px: number }) => <span aria-hidden className="inline-block rounded-sm border-2 border-current" style={{ width: px, height: px }} />;

export function TileSizeMenu({ value, onChange }: { value: TileSizeChoice; onChange(value: TileSizeChoice): void }) {
  const current = tileSizes.find((s) => s.value === value) ?? tileSizes[1];
  return (
    <DropdownMenu>
      <DropdownMenuTrigger
        title={`Tile size: ${current.label}`}
        aria-label={`Change tile size (current: ${current.label})`}
        className="flex size-9 items-center justify-center rounded-full bg-muted"
      >
        <Square px={current.glyph} />
      </DropdownMenuTrigger>
      <DropdownMenuContent align="end">
        <DropdownMenuLabel>Tile size</DropdownMenuLabel>
        {tileSizes.map((s) => (
          <DropdownMenuItem key={s.value} onSelect={() => onChange(s.value)} aria-checked={s.value === value}>
            <span className="flex w-4 justify-center">
              <Square px={s.glyph} />
            </span>
            {s.label}
          </DropdownMenuItem>
        ))}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
