// The desktop window's own title bar (the shell window has no system decorations): a drag
// region with minimize, maximize/restore and close, drawn in the Windows or macOS style, in the
// theme's colours or in those the screen below declares (title-bar-colors.ts).
import {
  type CSSProperties,
  type MouseEvent,
  type PointerEvent,
  type ReactNode,
  useEffect,
  useState,
} from "react";
import { useTranslation } from "react-i18next";
import { appWindow, type Unlisten } from "@/lib/bridge";
import { platformName } from "@/lib/platform";
import { reportError } from "@/lib/report-error";
import { useScreenTitleBarColors } from "./title-bar-colors";

function fromButton(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest("button") !== null;
}

/** Whether the window is maximized, read on mount and again after every resize. */
function useMaximized(): boolean {
  const [maximized, setMaximized] = useState(false);
  useEffect(() => {
    let active = true;
    let stopListening: Unlisten | null = null;
    const stop = (unlisten: Unlisten) => {
      Promise.resolve(unlisten()).catch(reportError);
    };
    const refresh = () => {
      appWindow.isMaximized().then((value) => {
        if (active) setMaximized(value);
      }, reportError);
    };
    refresh();
    appWindow.onResized(refresh).then((unlisten) => {
      if (active) stopListening = unlisten;
      else stop(unlisten);
    }, reportError);
    return () => {
      active = false;
      if (stopListening) stop(stopListening);
    };
  }, []);
  return maximized;
}

export function TitleBar() {
  const { t } = useTranslation();
  const [style] = useState(() => (platformName() === "macos" ? "macos" : "windows"));
  const maximized = useMaximized();
  const screenColors = useScreenTitleBarColors();

  const minimize = () => void appWindow.minimize().catch(reportError);
  const toggleMaximize = () => void appWindow.toggleMaximize().catch(reportError);
  const close = () => void appWindow.close().catch(reportError);

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    if (event.button !== 0 || !event.isPrimary || fromButton(event.target)) return;
    // The second press of a double click belongs to the double click.
    if (event.detail > 1) return;
    void appWindow.startDragging().catch(reportError);
  };
  const onDoubleClick = (event: MouseEvent<HTMLDivElement>) => {
    if (event.button !== 0 || fromButton(event.target)) return;
    toggleMaximize();
  };

  return (
    // biome-ignore lint/a11y/noStaticElementInteractions: a pointer-only drag region; its buttons are the keyboard controls
    <div
      data-title-bar={style}
      data-colors={screenColors ? "screen" : "theme"}
      className={`relative z-[1000] flex h-title-bar shrink-0 select-none ${
        screenColors
          ? "bg-[var(--title-bar-background)] text-[var(--title-bar-foreground)]"
          : "bg-background text-foreground"
      }`}
      style={
        screenColors
          ? ({
              "--title-bar-background": screenColors.background,
              "--title-bar-foreground": screenColors.foreground,
            } as CSSProperties)
          : undefined
      }
      onPointerDown={onPointerDown}
      onDoubleClick={onDoubleClick}
    >
      {style === "macos" ? (
        <div className="flex h-full items-center gap-2 pl-3">
          <TrafficLight color="#ff5f57" label={t("common.close")} onClick={close} />
          <TrafficLight color="#febc2e" label={t("web:titleBar.minimize")} onClick={minimize} />
          <TrafficLight
            color="#28c840"
            label={t("web:titleBar.maximize")}
            onClick={toggleMaximize}
          />
        </div>
      ) : (
        <div className="ml-auto flex h-full">
          <CaptionButton label={t("web:titleBar.minimize")} onClick={minimize}>
            <line x1="3" y1="8" x2="13" y2="8" />
          </CaptionButton>
          <CaptionButton
            label={maximized ? t("web:titleBar.restore") : t("web:titleBar.maximize")}
            onClick={toggleMaximize}
          >
            {maximized ? (
              <>
                <rect x="3.5" y="5.5" width="7" height="7" />
                <path d="M5.5 5.5v-2h7v7h-2" />
              </>
            ) : (
              <rect x="3.5" y="3.5" width="9" height="9" />
            )}
          </CaptionButton>
          <CaptionButton label={t("common.close")} onClick={close} danger>
            <path d="M3.5 3.5l9 9M12.5 3.5l-9 9" />
          </CaptionButton>
        </div>
      )}
    </div>
  );
}

function CaptionButton(props: {
  label: string;
  onClick: () => void;
  danger?: boolean;
  children: ReactNode;
}) {
  // A tint of the bar's own foreground, so that hovering shows on any screen's colours.
  const hover = props.danger ? "hover:bg-[#e81123] hover:text-white" : "hover:bg-current/10";
  return (
    <button
      type="button"
      aria-label={props.label}
      title={props.label}
      onClick={props.onClick}
      className={`inline-flex h-full w-[46px] items-center justify-center bg-transparent ${hover}`}
    >
      <svg
        aria-hidden="true"
        width="14"
        height="14"
        viewBox="0 0 16 16"
        fill="none"
        stroke="currentColor"
        strokeWidth="1.2"
      >
        {props.children}
      </svg>
    </button>
  );
}

function TrafficLight(props: { color: string; label: string; onClick: () => void }) {
  return (
    <button
      type="button"
      aria-label={props.label}
      title={props.label}
      onClick={props.onClick}
      className="size-3 rounded-full hover:brightness-[0.85]"
      style={{ backgroundColor: props.color }}
    />
  );
}
