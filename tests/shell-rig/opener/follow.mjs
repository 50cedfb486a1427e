// The browser of the shell suites: loads an address and follows its redirects (the fake Google page
// sends it on to the program's loopback listener), trying "localhost" on both loopback families as
// browsers do; the last page it was shown goes to QUENLO_OPENED followed by ".page". Bounded: at most
// 5 redirects, 10 s each.
import { writeFileSync } from 'node:fs';

const [address] = process.argv.slice(2);

async function load(url, hops = 0) {
  if (hops > 5) return;
  const target = new URL(url);
  const hosts = target.hostname === 'localhost' ? ['[::1]', '127.0.0.1'] : [target.host.replace(/:\d+$/, '')];
  for (const host of hosts) {
    const attempt = new URL(url);
    attempt.hostname = host;
    try {
      const answer = await fetch(attempt, { redirect: 'manual', signal: AbortSignal.timeout(10_000) });
      const next = answer.headers.get('location');
      const page = await answer.text();
      if (answer.status >= 300 && answer.status < 400 && next) return load(new URL(next, url).toString(), hops + 1);
      if (process.env.QUENLO_OPENED) writeFileSync(`${process.env.QUENLO_OPENED}.page`, page);
      return;
    } catch {
      // refused on this family: the next one
    }
  }
}

await load(address);
