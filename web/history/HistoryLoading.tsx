// What stands in the history's place while its code loads.
export function HistoryLoading() {
  return (
    <div role="status" className="flex min-h-[50vh] items-center justify-center">
      <span className="animate-pulse text-muted-foreground">Loading...</span>
    </div>
  );
}
