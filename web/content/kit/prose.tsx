"use client";
// The prose of the content pages is typed data, rendered as React text: no Markdown, no HTML
// strings. A run of text is plain text or a marked piece (bold, italic, code, link); a block is a
// paragraph, a list, a table or a sample of code.
import Link from "next/link";
import type { MouseEvent, ReactNode } from "react";
import { cn } from "@/foundation/cn";
import { openExternalUrl } from "@/foundation/externalUrl";
import { isCarried } from "../routes";

export type Run =
  | string
  | { strong: string }
  | { em: string }
  | { code: string }
  | { link: string; text: string };
export type Text = Run | readonly Run[];

export type Block =
  | { p: Text }
  | { list: readonly Text[]; ordered?: boolean }
  | { table: { head: readonly string[]; rows: readonly (readonly Text[])[] } }
  | { sample: string; label?: string };

const isExternal = (href: string) => /^(https?:|mailto:)/.test(href);

/** A link of the content pages: in-app for carried routes, a full load for the site's other pages, the default browser for outside addresses. */
export function SiteLink({ href, className, children, ...rest }: { href: string; className?: string; children: ReactNode; "aria-label"?: string }) {
  if (isExternal(href)) {
    const open = (event: MouseEvent<HTMLAnchorElement>) => {
      event.preventDefault();
      void openExternalUrl(href);
    };
    return (
      <a href={href} target="_blank" rel="noopener noreferrer" onClick={open} className={className} {...rest}>
        {children}
      </a>
    );
  }
  if (isCarried(href)) {
    return (
      <Link href={href} className={className} {...rest}>
        {children}
      </Link>
    );
  }
  return (
    <a href={href} className={className} {...rest}>
      {children}
    </a>
  );
}

const linkClass = "font-medium text-[#265df2] underline underline-offset-2 hover:text-[#3a86ff] dark:text-[#99c1ff]";

function RunView({ run }: { run: Run }) {
  if (typeof run === "string") return <>{run}</>;
  if ("strong" in run) return <strong className="font-semibold">{run.strong}</strong>;
  if ("em" in run) return <em>{run.em}</em>;
  if ("code" in run) return <code className="rounded bg-black/5 px-1 py-0.5 font-mono text-[0.9em] dark:bg-white/10">{run.code}</code>;
  return (
    <SiteLink href={run.link} className={linkClass}>
      {run.text}
    </SiteLink>
  );
}

export function Rich({ text }: { text: Text }) {
  const runs: readonly Run[] = typeof text === "string" || !Array.isArray(text) ? [text as Run] : (text as readonly Run[]);
  return (
    <>
      {runs.map((run, i) => (
        <RunView key={i} run={run} />
      ))}
    </>
  );
}

export function Blocks({ blocks, className }: { blocks: readonly Block[]; className?: string }) {
  return (
    <div className={cn("space-y-4 leading-relaxed", className)}>
      {blocks.map((block, i) => (
        <BlockView key={i} block={block} />
      ))}
    </div>
  );
}

function BlockView({ block }: { block: Block }) {
  if ("p" in block) {
    return (
      <p>
        <Rich text={block.p} />
      </p>
    );
  }
  if ("list" in block) {
    const List = block.ordered ? "ol" : "ul";
    return (
      <List className={cn("space-y-1.5 pl-6", block.ordered ? "list-decimal" : "list-disc")}>
        {block.list.map((item, i) => (
          <li key={i}>
            <Rich text={item} />
          </li>
        ))}
      </List>
    );
  }
  if ("table" in block) return <FactTable head={block.table.head} rows={block.table.rows} />;
  return <CodeSample code={block.sample} label={block.label} />;
}

export function FactTable({ head, rows, caption }: { head: readonly string[]; rows: readonly (readonly Text[])[]; caption?: string }) {
  return (
    <div className="overflow-x-auto rounded-xl border border-black/10 dark:border-white/10">
      <table className="w-full border-collapse text-left text-sm">
        {caption && <caption className="sr-only">{caption}</caption>}
        <thead className="bg-black/[0.03] dark:bg-white/[0.05]">
          <tr>
            {head.map((cell) => (
              <th key={cell} scope="col" className="px-3 py-2 font-semibold">
                {cell}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {rows.map((row, r) => (
            <tr key={r} className="border-t border-black/10 align-top dark:border-white/10">
              {row.map((cell, c) => (
                <td key={c} className="px-3 py-2">
                  <Rich text={cell} />
                </td>
              ))}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

export function CodeSample({ code, label }: { code: string; label?: string }) {
  return (
    <figure className="overflow-hidden rounded-xl border border-black/10 bg-[#0b1b3f] text-[#e8efff] dark:border-white/10">
      {label && <figcaption className="border-b border-white/10 px-4 py-2 text-xs uppercase tracking-wide text-[#99c1ff]">{label}</figcaption>}
      <pre className="overflow-x-auto p-4 font-mono text-[13px] leading-relaxed">
        <code>{code}</code>
      </pre>
    </figure>
  );
}
