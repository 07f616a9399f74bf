import type { ParseKeys } from "i18next";
import { cloneElement, createElement, Fragment, type ReactElement, type ReactNode } from "react";
import { useTranslation } from "react-i18next";

// Text values are passed to the engine as these markers and put back only into text nodes,
// so a value can never turn into an element, whatever it contains.
const MARK_START = "\uE000";
const MARK_END = "\uE001";
const MARK_PATTERN = new RegExp(`${MARK_START}(\\d+)${MARK_END}`, "g");
const TAG_PATTERN = /<(\/?)([A-Za-z][\w-]*)\s*(\/?)>/g;

type Node = { tag: string; children: (Node | string)[] };

/**
 * Parses `<name>…</name>` (and `<name/>`) for the given tag names; anything else, including
 * unknown or unbalanced tags, stays literal text.
 */
export function parseTags(text: string, tags: ReadonlySet<string>): (Node | string)[] {
  const root: Node = { tag: "", children: [] };
  const stack: { node: Node; raw: string }[] = [{ node: root, raw: "" }];
  let last = 0;
  const push = (piece: string) => {
    if (!piece) return;
    const children = stack[stack.length - 1]?.node.children ?? root.children;
    const prev = children[children.length - 1];
    if (typeof prev === "string") children[children.length - 1] = prev + piece;
    else children.push(piece);
  };
  for (const match of text.matchAll(TAG_PATTERN)) {
    const [raw, closing, name = "", selfClosing] = match;
    const index = match.index ?? 0;
    push(text.slice(last, index));
    last = index + raw.length;
    const top = stack[stack.length - 1];
    if (!tags.has(name) || !top) {
      push(raw);
    } else if (selfClosing && !closing) {
      top.node.children.push({ tag: name, children: [] });
    } else if (!closing) {
      const node: Node = { tag: name, children: [] };
      top.node.children.push(node);
      stack.push({ node, raw });
    } else if (stack.length > 1 && top.node.tag === name) {
      stack.pop();
    } else {
      push(raw);
    }
  }
  push(text.slice(last));
  // Unclosed tags: their opening mark-up becomes text again, their content stays.
  while (stack.length > 1) {
    const open = stack.pop();
    const parent = stack[stack.length - 1]?.node;
    if (!open || !parent) break;
    const at = parent.children.indexOf(open.node);
    parent.children.splice(at, 1, open.raw, ...open.node.children);
    parent.children = mergeText(parent.children);
  }
  return root.children;
}

function mergeText(nodes: (Node | string)[]): (Node | string)[] {
  const out: (Node | string)[] = [];
  for (const node of nodes) {
    const prev = out[out.length - 1];
    if (typeof node === "string" && typeof prev === "string") out[out.length - 1] = prev + node;
    else if (node !== "") out.push(node);
  }
  return out;
}

function restoreValues(text: string, values: readonly string[]): string {
  return text.replace(MARK_PATTERN, (_m, i: string) => values[Number(i)] ?? "");
}

function toReact(
  nodes: readonly (Node | string)[],
  components: Readonly<Record<string, ReactElement<{ children?: ReactNode }>>>,
  values: readonly string[],
): ReactNode[] {
  // Children are passed as separate arguments, so React needs no keys for them.
  return nodes.map((node) => {
    if (typeof node === "string") return restoreValues(node, values);
    const element = components[node.tag];
    if (!element) return null;
    return cloneElement(element, undefined, ...toReact(node.children, components, values));
  });
}

export type TextKey = ParseKeys<["common", "web"]>;

export interface RichTextProps {
  i18nKey: TextKey;
  /** Placeholder values; strings are only ever shown as text. */
  values?: Readonly<Record<string, string | number>>;
  /** The elements that replace the text's tags, by tag name. Their content is the tag's text. */
  components: Readonly<Record<string, ReactElement<{ children?: ReactNode }>>>;
}

/** A translated text whose inline tags are drawn as the given elements, never as HTML. */
export function RichText({ i18nKey, values = {}, components }: RichTextProps) {
  const { t } = useTranslation();
  const texts: string[] = [];
  const options: Record<string, string | number> = {};
  for (const [name, value] of Object.entries(values)) {
    if (typeof value === "string") {
      options[name] = `${MARK_START}${texts.length}${MARK_END}`;
      texts.push(value);
    } else {
      options[name] = value;
    }
  }
  const translated = String(t(i18nKey as never, options as never));
  const nodes = parseTags(translated, new Set(Object.keys(components)));
  return createElement(Fragment, null, ...toReact(nodes, components, texts));
}
