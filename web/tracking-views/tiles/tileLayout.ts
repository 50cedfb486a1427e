// Arithmetic of the tiles grid: the visible columns for a width, placement of activities on the
// logical grid of 12 columns, reordering by a drop, and the retry delay of position saves. The
// logical and the visible grid share one reading order (the linear index).
import type { TilePosition } from "@/foundation/api/records";

export const LOGICAL_COLUMNS = 12;
export const TILE_GAP = 8;
export const BASE_TILE = 100;

export type TileSizeChoice = "small" | "medium" | "large" | "xlarge";

export const tileScales: Record<TileSizeChoice, number> = { small: 0.85, medium: 1, large: 1.3, xlarge: 1.6 };

export function tileScale(choice: string | null | undefined): number {
  return tileScales[choice as TileSizeChoice] ?? 1;
}

export function tileColumns(width: number, choice: string | null | undefined): { cols: number; tileSize: number } {
  const s = tileScale(choice);
  const a = Math.floor((width + TILE_GAP) / (BASE_TILE * s + TILE_GAP));
  const cols = [12, 10, 8, 6, 4].find((c) => a >= c) ?? 3;
  const t = Math.floor((width - TILE_GAP * (cols - 1)) / cols);
  return { cols, tileSize: Math.max(1, Math.min(t, Math.round(115 * s))) };
}

export const gridWidth = (cols: number, tile: number) => cols * tile + TILE_GAP * (cols - 1);

export interface Cell {
  col: number;
  row: number;
}

export const logicalIndex = (cell: Cell) => LOGICAL_COLUMNS * cell.row + cell.col;
export const logicalCell = (index: number): Cell => ({ col: index % LOGICAL_COLUMNS, row: Math.floor(index / LOGICAL_COLUMNS) });
export const visualCell = (index: number, cols: number): Cell => ({ col: index % cols, row: Math.floor(index / cols) });
export const visualIndex = (cell: Cell, cols: number) => cols * cell.row + cell.col;

/** The first cell at or after `from`, in reading order, that is not taken. */
export function nextFreeCell(taken: ReadonlySet<number>, from: Cell): Cell {
  let index = logicalIndex(from);
  while (taken.has(index)) index++;
  return logicalCell(index);
}

/** Every activity's logical cell: stored ones first (clamped, collisions moved on), the rest after. */
export function placeTiles(activityIds: readonly number[], positions: readonly TilePosition[]): Map<number, Cell> {
  const known = new Map<number, Cell>();
  for (const p of positions) if (!known.has(p.activityId)) known.set(p.activityId, { col: p.col, row: p.row });
  const taken = new Set<number>();
  const placed = new Map<number, Cell>();
  for (const id of activityIds) {
    const cell = known.get(id);
    if (!cell || placed.has(id)) continue;
    const clamped = {
      col: Math.min(LOGICAL_COLUMNS - 1, Math.max(0, Math.trunc(cell.col) || 0)),
      row: Math.max(0, Math.trunc(cell.row) || 0),
    };
    const free = nextFreeCell(taken, clamped);
    taken.add(logicalIndex(free));
    placed.set(id, free);
  }
  let cursor = taken.size === 0 ? 0 : Math.max(...taken) + 1;
  for (const id of activityIds) {
    if (placed.has(id)) continue;
    const free = nextFreeCell(taken, logicalCell(cursor));
    const index = logicalIndex(free);
    taken.add(index);
    placed.set(id, free);
    cursor = index + 1;
  }
  return placed;
}

export interface PlacedTile {
  activityId: number;
  index: number;
}

/** Linear index of every tile after dropping `dragged` on `target`; empty when nothing moves. */
export function dropTile(tiles: readonly PlacedTile[], dragged: number, target: number): Map<number, number> {
  const own = tiles.find((t) => t.activityId === dragged);
  if (!own || own.index === target) return new Map();
  const result = new Map<number, number>([[dragged, target]]);
  const others = tiles.filter((t) => t.activityId !== dragged).sort((a, b) => a.index - b.index);
  let run = target;
  for (const tile of others) {
    if (tile.index === run) {
      result.set(tile.activityId, tile.index + 1);
      run++;
    } else result.set(tile.activityId, tile.index);
  }
  return result;
}

/** A touch drag lifted within 5 px of where it began opens the tile's menu instead of moving it. */
export const TOUCH_MENU_SLOP_PX = 5;
export function liftOpensMenu(touch: boolean, delta: { x: number; y: number }): boolean {
  return touch && Math.abs(delta.x) <= TOUCH_MENU_SLOP_PX && Math.abs(delta.y) <= TOUCH_MENU_SLOP_PX;
}

export function tileRetryDelay(n: number): number {
  return Math.min(2000 * 2 ** Math.max(0, n), 30000);
}

/** Rows drawn: from the first row holding a tile up to max(1, last) + 2, filling the screen in fullscreen. */
export function drawnRows(tileRows: readonly number[], opts: { fullscreen?: boolean; windowHeight?: number; tile?: number } = {}): { first: number; end: number } {
  const first = tileRows.length ? Math.min(...tileRows) : 0;
  let end = Math.max(1, tileRows.length ? Math.max(...tileRows) : 0) + 2;
  if (opts.fullscreen && opts.windowHeight && opts.tile) {
    const fill = Math.floor((opts.windowHeight - 16 + TILE_GAP) / (opts.tile + TILE_GAP));
    end = Math.max(end, first + fill);
  }
  return { first, end };
}

/**
 * The rows of the drawn grid (0 is its first drawn row) to keep in the page: those that lie in a
 * viewport of the given height, the grid's top being `gridTop` px from the viewport's top, widened by
 * `overscan` rows on each side so keyboard focus and short scrolls always find the next tile drawn.
 */
export function rowsInView(gridTop: number, viewportHeight: number, step: number, rowCount: number, overscan = 2): { from: number; to: number } {
  const from = Math.min(rowCount, Math.max(0, Math.floor(-gridTop / step) - overscan));
  const to = Math.min(rowCount, Math.max(0, Math.ceil((viewportHeight - gridTop) / step) + overscan));
  return { from, to: Math.max(from, to) };
}

/** The visual cell under a point, or null outside the grid. */
export function hitTest(
  point: { x: number; y: number },
  box: { left: number; top: number; width: number },
  layout: { cols: number; tile: number; firstRow: number },
): Cell | null {
  const left = box.left + (box.width - gridWidth(layout.cols, layout.tile)) / 2;
  const col = Math.floor((point.x - left) / (layout.tile + TILE_GAP));
  const row = Math.floor((point.y - box.top) / (layout.tile + TILE_GAP));
  if (col < 0 || col >= layout.cols || row < 0) return null;
  return { col, row: row + layout.firstRow };
}
