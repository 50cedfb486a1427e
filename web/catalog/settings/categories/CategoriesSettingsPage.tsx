"use client";
// "/settings/categories": whether the account uses categories, and while it does, the categories
// themselves: add, rename, recolour, drag into order, delete (which the service may refuse).
import {
  DndContext,
  DragOverlay,
  KeyboardSensor,
  PointerSensor,
  closestCenter,
  useSensor,
  useSensors,
  type DragEndEvent,
  type DragStartEvent,
} from "@dnd-kit/core";
import { SortableContext, rectSortingStrategy, sortableKeyboardCoordinates, useSortable } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { GripVertical, Pencil, Plus, Shapes, Trash2 } from "lucide-react";
import { useState } from "react";
import { accountSetting, type Area } from "@/foundation/api/records";
import { cn } from "@/foundation/cn";
import { OfflineGate, useDisplayedOnline } from "@/foundation/connectivity";
import { dragHandleProps } from "@/foundation/dragHandle";
import { useAuth } from "@/foundation/session/auth";
import { dataStore, useAreas } from "@/foundation/store/dataStore";
import { Button } from "@/foundation/ui/button";
import { Card } from "@/foundation/ui/card";
import { AccountSwitchRow, SettingCard } from "../frame/SettingRows";
import { SettingsLayout, SettingsLoading } from "../frame/SettingsLayout";
import { CategoryDeleteDialog, CategoryFormDialog, type CategoryFormTarget } from "./CategoryDialogs";

export const noCategoryColour = "#3b82f6";

export function CategoriesSettingsPage() {
  return (
    <SettingsLayout activeTab="categories">
      <CategoriesSettings />
    </SettingsLayout>
  );
}

function CategoriesSettings() {
  const { user } = useAuth();
  const online = useDisplayedOnline();
  const afterFlip = (on: boolean) => {
    dataStore.clearCache();
    if (on) void dataStore.fetchAreas(true).catch(() => undefined);
  };
  return (
    <div className="grid gap-6">
      <OfflineGate>
        <div className="w-full">
          <SettingCard>
            <AccountSwitchRow
              setting="use_categories"
              icon={<Shapes />}
              title="Use categories"
              summary="Group activities into categories, such as work or health."
              details="An activity can be split between several categories by percentage. Turn this off for simpler tracking without categories."
              locked={!online}
              onSaved={afterFlip}
            />
          </SettingCard>
        </div>
      </OfflineGate>
      {accountSetting(user, "use_categories") && <CategoryList online={online} />}
    </div>
  );
}

function CategoryList({ online }: { online: boolean }) {
  const { areas, loadingAreas, reorderArea } = useAreas();
  const [form, setForm] = useState<CategoryFormTarget | null>(null);
  const [deleting, setDeleting] = useState<Area | null>(null);
  const [dragged, setDragged] = useState<Area | null>(null);
  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: 8 } }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates }),
  );

  if (loadingAreas && areas.length === 0) return <SettingsLoading text="Loading categories..." />;

  const onDragStart = ({ active }: DragStartEvent) => setDragged(areas.find((a) => a.id === active.id) ?? null);
  const onDragEnd = ({ active, over }: DragEndEvent) => {
    setDragged(null);
    if (!over || over.id === active.id) return;
    const target = areas.findIndex((a) => a.id === over.id);
    if (target >= 0) void reorderArea(Number(active.id), target).catch(() => undefined);
  };

  const addButton = (text: string) => (
    <OfflineGate>
      <Button onClick={() => setForm({ kind: "new" })} disabled={!online}>
        <Plus />
        {text}
      </Button>
    </OfflineGate>
  );

  return (
    <>
      {areas.length === 0 ? (
        <Card className="items-center px-6 py-10 text-center">
          <Shapes aria-hidden className="size-10 text-muted-foreground" />
          <div>
            <h2 className="text-lg font-semibold">No Categories Created Yet</h2>
            <p className="mt-1 text-sm text-muted-foreground">
              Start by adding your first category to begin organizing your time and priorities effectively.
            </p>
          </div>
          {addButton("Add Your First Category")}
        </Card>
      ) : (
        <>
          <div className="flex justify-end">{addButton("Add New Category")}</div>
          <DndContext
            sensors={sensors}
            collisionDetection={closestCenter}
            onDragStart={onDragStart}
            onDragEnd={onDragEnd}
            onDragCancel={() => setDragged(null)}
          >
            <SortableContext items={areas.map((a) => a.id)} strategy={rectSortingStrategy}>
              <ul aria-label="Categories" className="grid grid-cols-1 gap-3 md:grid-cols-2 lg:grid-cols-3">
                {areas.map((area) => (
                  <CategoryCard
                    key={area.id}
                    area={area}
                    online={online}
                    onEdit={() => setForm({ kind: "edit", area })}
                    onDelete={() => setDeleting(area)}
                  />
                ))}
              </ul>
            </SortableContext>
            <DragOverlay dropAnimation={null}>{dragged && <DraggedCard area={dragged} />}</DragOverlay>
          </DndContext>
        </>
      )}
      {form && <CategoryFormDialog target={form} onClose={() => setForm(null)} />}
      {deleting && <CategoryDeleteDialog area={deleting} onClose={() => setDeleting(null)} />}
    </>
  );
}

/** The raised copy that follows the pointer while a card is dragged. */
function DraggedCard({ area }: { area: Area }) {
  return (
    <div className="flex items-center gap-2 rounded-xl border border-border bg-card px-3 py-3 shadow-lg ring-2 ring-primary/40">
      <GripVertical aria-hidden className="size-4 text-muted-foreground" />
      <span aria-hidden className="size-3 shrink-0 rounded-full" style={{ backgroundColor: area.color || noCategoryColour }} />
      <span className="min-w-0 flex-1 truncate font-medium">{area.name}</span>
    </div>
  );
}

function CategoryCard({ area, online, onEdit, onDelete }: { area: Area; online: boolean; onEdit: () => void; onDelete: () => void }) {
  const { attributes, listeners, setNodeRef, setActivatorNodeRef, transform, transition, isDragging } = useSortable({
    id: area.id,
    disabled: !online,
  });
  const style = { transform: CSS.Transform.toString(transform), transition };
  return (
    <li
      ref={setNodeRef}
      style={style}
      data-category={area.name}
      className={cn(
        "flex items-center gap-2 rounded-xl border bg-card px-3 py-3",
        isDragging ? "border-dashed border-primary/60 bg-muted/40 [&>*]:opacity-40" : "border-border",
      )}
    >
      {online && (
        <button
          ref={setActivatorNodeRef}
          type="button"
          aria-label={`Reorder ${area.name}`}
          className="cursor-grab touch-none rounded p-1 text-muted-foreground hover:bg-muted active:cursor-grabbing"
          {...attributes}
          {...dragHandleProps(listeners ?? {})}
        >
          <GripVertical aria-hidden className="size-4" />
        </button>
      )}
      <span aria-hidden className="size-3 shrink-0 rounded-full" style={{ backgroundColor: area.color || noCategoryColour }} />
      <span className="min-w-0 flex-1 truncate font-medium">{area.name}</span>
      <OfflineGate>
        <Button variant="ghost" size="icon-sm" aria-label={`Edit ${area.name}`} onClick={onEdit} disabled={!online}>
          <Pencil />
        </Button>
      </OfflineGate>
      <OfflineGate>
        <Button variant="ghost" size="icon-sm" aria-label={`Delete ${area.name}`} onClick={onDelete} disabled={!online}>
          <Trash2 />
        </Button>
      </OfflineGate>
    </li>
  );
}
