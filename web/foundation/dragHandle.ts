// Drag handles inside scrolling lists: the element must not keep the pointer capture it took on
// pointer-down, or the list cannot scroll while a touch starts on the handle.
import type { PointerEvent as ReactPointerEvent } from "react";

export function dragHandleProps<P extends { onPointerDown?: (event: ReactPointerEvent<Element>) => void }>(
  props: P,
): P {
  return {
    ...props,
    onPointerDown(event: ReactPointerEvent<Element>) {
      props.onPointerDown?.(event);
      try {
        const target = event.currentTarget as Element | null;
        if (target?.hasPointerCapture?.(event.pointerId)) target.releasePointerCapture(event.pointerId);
      } catch {
        // releasing is best effort
      }
    },
  };
}
