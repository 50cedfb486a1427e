"use client";
// The activity picker as a combobox: a trigger with a popover on wide windows, a full-window panel on
// phones, or a centred panel without any trigger.
import { Slot } from "@radix-ui/react-slot";
import { ChevronsUpDown, List } from "lucide-react";
import { useId, useState, type ReactNode } from "react";
import { cn } from "@/foundation/cn";
import { Button } from "@/foundation/ui/button";
import { useIsMobile } from "@/foundation/ui/hooks";
import { OverlayPanel } from "@/foundation/ui/overlayPanel";
import { Popover, PopoverContent, PopoverTrigger } from "@/foundation/ui/popover";
import { ActivityIcon } from "../icons/ActivityIcon";
import { ActivityPicker, type ActivityPickerProps } from "./ActivityPicker";
import type { PickerActivity } from "./pickerItems";

export interface ActivitySelectorProps<A extends PickerActivity = PickerActivity>
  extends Omit<ActivityPickerProps<A>, "open" | "onRequestClose" | "listClassName"> {
  placeholder?: string;
  className?: string;
  title?: string;
  anchor?: "trigger" | "center";
  trigger?: ReactNode;
  open?: boolean;
  onOpenChange?: (open: boolean) => void;
  panelIcon?: ReactNode;
}

export function ActivitySelector<A extends PickerActivity>({
  placeholder = "Select activity...",
  className,
  title = "Select activity",
  anchor = "trigger",
  trigger,
  open: openProp,
  onOpenChange,
  panelIcon,
  ...picker
}: ActivitySelectorProps<A>) {
  const narrow = useIsMobile();
  const phone = picker.isMobile ?? narrow;
  const [ownOpen, setOwnOpen] = useState(false);
  const open = openProp ?? ownOpen;
  const setOpen = (next: boolean) => {
    if (openProp === undefined) setOwnOpen(next);
    onOpenChange?.(next);
  };
  const close = () => setOpen(false);
  const shownId = useId();

  const list = (listClassName?: string) => (
    <ActivityPicker {...picker} isMobile={phone} open={open} onRequestClose={close} listClassName={listClassName} />
  );

  const panel = (
    <OverlayPanel
      open={open}
      onClose={close}
      title={title}
      icon={panelIcon ?? <List aria-hidden className="size-5 text-muted-foreground" />}
      variant={phone ? "fullscreen" : "center"}
    >
      {open && list()}
    </OverlayPanel>
  );

  if (anchor === "center") return panel;

  const chosen = picker.value == null ? undefined : picker.activities.find((a) => a.id === picker.value);
  const button = trigger ?? (
    <Button
      variant="outline"
      role="combobox"
      aria-expanded={open}
      aria-haspopup="listbox"
      aria-labelledby={shownId}
      className={cn("w-full justify-between font-normal", className)}
    >
      <span className="flex min-w-0 items-center gap-2">
        {picker.showIcons && chosen && (
          <span aria-hidden className="flex shrink-0">
            <ActivityIcon icon={chosen.icon} iconColor={chosen.icon_color} size={16} fallbackColor={picker.iconFallbackColor} />
          </span>
        )}
        <span id={shownId} className={cn("truncate", picker.value == null && "text-muted-foreground")}>
          {picker.value == null ? placeholder : (chosen?.name ?? "None")}
        </span>
      </span>
      <ChevronsUpDown aria-hidden className="opacity-50" />
    </Button>
  );

  if (phone) {
    return (
      <>
        <Slot onClick={() => setOpen(true)}>{button}</Slot>
        {panel}
      </>
    );
  }

  return (
    <Popover open={open} onOpenChange={setOpen} modal>
      <PopoverTrigger asChild>{button}</PopoverTrigger>
      <PopoverContent
        align="start"
        className="flex w-[var(--radix-popover-trigger-width)] min-w-[18rem] max-w-[26rem] flex-col p-0"
        onOpenAutoFocus={(event) => event.preventDefault()}
      >
        {list("max-h-[min(60vh,24rem)]")}
      </PopoverContent>
    </Popover>
  );
}
