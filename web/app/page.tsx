export default function StartPage() {
  return (
    <main className="flex min-h-screen flex-col items-center justify-center gap-2 p-8">
      <h1 className="font-display text-3xl font-semibold">Quenlo</h1>
      <p className="text-neutral-500">Quenlo is starting.</p>
    </main>
  );
}
