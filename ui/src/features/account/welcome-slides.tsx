// The welcome slides of a new installation: five slides swiped sideways, each growing and
// coming into focus as it reaches the centre. Skip and Get started remember that they were
// seen and go on to sign-in.

import { useNavigate } from "@tanstack/react-router";
import {
  BookOpenText,
  Globe2,
  Headphones,
  type LucideIcon,
  PenLine,
  Sparkles,
  Users,
} from "lucide-react";
import { type UIEvent, useCallback, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { type TitleBarColors, useTitleBarColors } from "@/components/title-bar-colors";
import { useLanguage } from "@/lib/i18n";
import { storeSet } from "@/lib/store";
import { accentVariables, FrameButton, GOLD, patternStyle } from "./auth-frame";

/** The durable flag that says the slides were seen on this installation. */
export const WELCOME_FLAG_KEY = "onboarding.complete";

export const SLIDES = [
  { key: "discovery", icon: BookOpenText, hue: 86 },
  { key: "community", icon: Users, hue: 200 },
  { key: "audio", icon: Headphones, hue: 30 },
  { key: "creation", icon: PenLine, hue: 300 },
  { key: "platform", icon: Globe2, hue: 150 },
] as const satisfies readonly { key: string; icon: LucideIcon; hue: number }[];

/** "03 / 05": the two-digit position, a slash and the two-digit count. */
export function slideNumber(index: number, count: number): string {
  const two = (n: number) => String(n).padStart(2, "0");
  return `${two(index + 1)} / ${two(count)}`;
}

/**
 * How a slide looks at `distance` slides from the centre (0 at the centre, signed): the
 * illustration scales between 0.88 and 1 and fades between 0.4 and 1; the texts move by up to
 * 28 pixels, away from the centre, and fade out.
 */
export function slideEffects(distance: number) {
  const d = Math.min(1, Math.abs(distance));
  return {
    scale: 1 - 0.12 * d,
    imageOpacity: 1 - 0.6 * d,
    textShift: Math.sign(distance) * 28 * d,
    textOpacity: 1 - d,
  };
}

/**
 * The desktop title bar over the slides: the deep indigo of their top edge (the lattice's base
 * under the darkening veil) with white buttons, the same in both themes.
 */
export const WELCOME_TITLE_BAR: TitleBarColors = {
  background: "oklch(22% 0.08 279)",
  foreground: "oklch(98.5% 0 0)",
};

/** The scroll position as a slide index (fractional while between two), in either direction. */
export function scrollPosition(scrollLeft: number, slideWidth: number): number {
  if (slideWidth <= 0) return 0;
  // Right to left, scrolling towards the later slides makes scrollLeft negative.
  return Math.abs(scrollLeft) / slideWidth;
}

function Illustration({ icon: Icon, hue }: { icon: LucideIcon; hue: number }) {
  return (
    <div
      className="relative flex size-56 items-center justify-center rounded-[2.5rem] shadow-2xl sm:size-64"
      style={{
        background: `radial-gradient(circle at 30% 25%, oklch(80% 0.14 ${hue}), oklch(42% 0.14 ${hue}) 70%)`,
      }}
    >
      <div
        className="absolute inset-5 rounded-[2rem] border border-white/25"
        style={{ boxShadow: "inset 0 0 40px oklch(100% 0 0 / 0.15)" }}
      />
      <Sparkles className="absolute top-7 end-8 size-6 text-white/70" aria-hidden="true" />
      <Icon className="size-24 text-white drop-shadow-lg" strokeWidth={1.4} aria-hidden="true" />
    </div>
  );
}

export function WelcomeSlidesScreen() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { dir } = useLanguage();
  useTitleBarColors(WELCOME_TITLE_BAR);
  const scroller = useRef<HTMLDivElement>(null);
  const [position, setPosition] = useState(0);
  const [leaving, setLeaving] = useState(false);
  const count = SLIDES.length;
  const current = Math.min(count - 1, Math.round(position));
  const last = current === count - 1;

  const onScroll = useCallback((event: UIEvent<HTMLDivElement>) => {
    const element = event.currentTarget;
    setPosition(scrollPosition(element.scrollLeft, element.clientWidth));
  }, []);

  function show(index: number) {
    const slide = scroller.current?.children[index];
    if (slide instanceof HTMLElement) {
      slide.scrollIntoView({ behavior: "smooth", inline: "start", block: "nearest" });
    }
    // Where scrolling does not report back (no layout), the position follows the request.
    setPosition(index);
  }

  async function finish() {
    if (leaving) return;
    setLeaving(true);
    try {
      await storeSet(WELCOME_FLAG_KEY, true);
    } catch {
      // Not remembered: the slides show again next time, nothing else is lost.
    }
    await navigate({ to: "/sign-in" });
  }

  return (
    <div
      className={`relative flex h-full flex-col overflow-hidden text-white ${accentVariables}`}
      style={patternStyle(64)}
    >
      <div
        aria-hidden="true"
        className="pointer-events-none absolute inset-0 bg-gradient-to-b from-black/30 via-black/10 to-black/60"
      />
      <header className="relative flex items-center justify-between px-6 pt-6 sm:px-10">
        <h1 className="font-serif text-3xl italic">{t("web:meta.title")}</h1>
        <button
          type="button"
          onClick={() => void finish()}
          className="rounded-full px-4 py-2 text-sm font-semibold text-white/85 hover:bg-white/10 hover:text-white focus-visible:outline-2 focus-visible:outline-white"
        >
          {t("web:onboarding.skip")}
        </button>
      </header>

      <main className="relative flex min-h-0 flex-1 flex-col">
        <div
          ref={scroller}
          onScroll={onScroll}
          data-slot="slides"
          // Focusable, so the arrow keys move the strip as a swipe does.
          // biome-ignore lint/a11y/noNoninteractiveTabindex: a scroll area takes focus to be scrolled by keyboard
          tabIndex={0}
          className="relative flex min-h-0 flex-1 snap-x snap-mandatory overflow-x-auto overflow-y-hidden outline-none [scrollbar-width:none] focus-visible:outline-2 focus-visible:-outline-offset-4 focus-visible:outline-white"
        >
          {SLIDES.map((slide, index) => {
            const effects = slideEffects(index - position);
            const shift = dir === "rtl" ? -effects.textShift : effects.textShift;
            return (
              <section
                key={slide.key}
                aria-roledescription="slide"
                aria-label={slideNumber(index, count)}
                aria-hidden={index !== current || undefined}
                inert={index !== current || undefined}
                className="flex w-full shrink-0 snap-start flex-col items-center justify-center gap-8 px-8 text-center"
              >
                <div
                  style={{
                    transform: `scale(${effects.scale})`,
                    opacity: effects.imageOpacity,
                  }}
                >
                  <Illustration icon={slide.icon} hue={slide.hue} />
                </div>
                <div
                  className="flex max-w-md flex-col items-center gap-3"
                  style={{ transform: `translateX(${shift}px)`, opacity: effects.textOpacity }}
                >
                  <span className="text-xs font-semibold tracking-[0.3em]" style={{ color: GOLD }}>
                    <span dir="ltr">{slideNumber(index, count)}</span>
                    <span className="mx-2">·</span>
                    <span className="uppercase">{t(`web:onboarding.slides.${slide.key}.tag`)}</span>
                  </span>
                  <h2 className="font-serif text-4xl font-semibold leading-tight">
                    {t(`web:onboarding.slides.${slide.key}.title`)}
                  </h2>
                  <p className="text-base text-white/80">
                    {t(`web:onboarding.slides.${slide.key}.description`)}
                  </p>
                </div>
              </section>
            );
          })}
        </div>
      </main>

      <footer className="relative flex flex-col gap-6 px-6 pb-8 sm:px-10">
        <div className="relative mx-auto h-1 w-full max-w-md overflow-hidden rounded-full bg-white/20">
          <div
            data-slot="progress"
            className="absolute inset-y-0 start-0 w-1/5 rounded-full"
            style={{
              background: GOLD,
              transform: `translateX(${(dir === "rtl" ? -1 : 1) * position * 100}%)`,
            }}
          />
        </div>
        {/* Gold on the dark pattern, whatever the theme. */}
        <div className="mx-auto w-full max-w-md [--auth-accent-foreground:oklch(32%_0.14_277)] [--auth-accent:oklch(79.5%_0.184_86.047)]">
          <FrameButton
            label={last ? t("web:onboarding.getStarted") : t("common.next")}
            busy={leaving && last}
            onClick={() => (last ? void finish() : show(current + 1))}
          />
        </div>
      </footer>
    </div>
  );
}
