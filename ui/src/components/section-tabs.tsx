import { useLayoutEffect, useRef, useState } from "react";
import { cn } from "./cn";

export interface SectionTab<T extends string> {
  id: T;
  label: string;
}

export interface SectionTabsProps<T extends string> {
  tabs: readonly SectionTab<T>[];
  value: T;
  onChange(value: NoInfer<T>): void;
  /** pill: rounded with a sliding highlight; underline: a line under the selected tab. */
  variant?: "pill" | "underline";
  /** The tabs share the width equally; otherwise the strip scrolls sideways. */
  fill?: boolean;
  /** Accessible name of the strip. */
  label?: string;
  className?: string;
}

interface Highlight {
  left: number;
  width: number;
}

/** A strip of tabs with a selected value. */
export function SectionTabs<T extends string>({
  tabs,
  value,
  onChange,
  variant = "pill",
  fill = false,
  label,
  className,
}: SectionTabsProps<T>) {
  const refs = useRef(new Map<T, HTMLButtonElement>());
  const [highlight, setHighlight] = useState<Highlight | null>(null);

  // Measured again when the tabs change: their labels (and so their widths) may differ.
  // biome-ignore lint/correctness/useExhaustiveDependencies: `tabs` changes what is measured
  useLayoutEffect(() => {
    if (variant !== "pill") return;
    const measure = () => {
      const element = refs.current.get(value);
      setHighlight(element ? { left: element.offsetLeft, width: element.offsetWidth } : null);
    };
    measure();
    window.addEventListener("resize", measure);
    return () => window.removeEventListener("resize", measure);
  }, [value, variant, tabs]);

  const move = (from: number, step: number) => {
    const next = tabs[(from + step + tabs.length) % tabs.length];
    if (!next) return;
    onChange(next.id);
    refs.current.get(next.id)?.focus();
  };

  return (
    <div
      role="tablist"
      aria-label={label}
      data-slot="section-tabs"
      data-variant={variant}
      className={cn(
        "relative flex",
        fill ? "w-full" : "overflow-x-auto [scrollbar-width:none] [&::-webkit-scrollbar]:hidden",
        variant === "pill" ? "gap-1 rounded-full bg-muted p-1" : "gap-4 border-b border-border",
        className,
      )}
    >
      {variant === "pill" && highlight && (
        <span
          aria-hidden="true"
          className="absolute inset-y-1 rounded-full bg-background shadow-sm transition-[left,width] duration-200 motion-reduce:transition-none"
          style={{ left: highlight.left, width: highlight.width }}
        />
      )}
      {tabs.map((tab, index) => {
        const selected = tab.id === value;
        return (
          <button
            key={tab.id}
            ref={(element) => {
              if (element) refs.current.set(tab.id, element);
              else refs.current.delete(tab.id);
            }}
            type="button"
            role="tab"
            aria-selected={selected}
            tabIndex={selected ? 0 : -1}
            onClick={() => onChange(tab.id)}
            onKeyDown={(event) => {
              const rtl = getComputedStyle(event.currentTarget).direction === "rtl";
              if (event.key === "ArrowRight") move(index, rtl ? -1 : 1);
              else if (event.key === "ArrowLeft") move(index, rtl ? 1 : -1);
              else return;
              event.preventDefault();
            }}
            className={cn(
              "relative z-[1] whitespace-nowrap text-sm font-medium transition-colors focus-visible:outline-2 focus-visible:outline-ring",
              fill && "flex-1",
              variant === "pill"
                ? cn(
                    "rounded-full px-4 py-1.5",
                    selected ? "text-foreground" : "text-muted-foreground",
                  )
                : cn(
                    "-mb-px border-b-2 px-1 pb-2 pt-1",
                    selected
                      ? "border-primary text-foreground"
                      : "border-transparent text-muted-foreground",
                  ),
            )}
          >
            {tab.label}
          </button>
        );
      })}
    </div>
  );
}
