import { Check } from "lucide-react";
import { useGenreName } from "@/lib/genre-names";

/**
 * One toggle chip per genre, pressed when chosen. The chip shows the genre's name in the reader's
 * language; `isChosen` and `onToggle` receive the service's own name.
 */
export function GenreChips({
  genres,
  isChosen,
  onToggle,
  label,
  disabled = false,
}: {
  genres: readonly string[];
  isChosen(genre: string): boolean;
  onToggle(genre: string): void;
  /** The group's accessible name. */
  label: string;
  disabled?: boolean;
}) {
  const genreName = useGenreName();
  return (
    // biome-ignore lint/a11y/useSemanticElements: a group of toggle buttons, not form fields
    <div role="group" aria-label={label} className="flex flex-wrap gap-2">
      {genres.map((genre) => {
        const chosen = isChosen(genre);
        return (
          <button
            key={genre}
            type="button"
            aria-pressed={chosen}
            disabled={disabled}
            onClick={() => onToggle(genre)}
            className={`inline-flex h-10 items-center gap-1.5 rounded-full border px-4 text-sm font-medium transition-colors focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-ring disabled:opacity-60 ${
              chosen
                ? "border-transparent bg-primary text-primary-foreground"
                : "border-border-strong bg-transparent text-foreground hover:bg-accent"
            }`}
          >
            {chosen && <Check aria-hidden="true" className="size-4" />}
            {genreName(genre)}
          </button>
        );
      })}
    </div>
  );
}

/** Chip-shaped placeholders while the genres load. */
export function GenreChipPlaceholders({ count = 10 }: { count?: number }) {
  const widths = [72, 96, 84, 110, 64, 90, 78, 102, 70, 88];
  return (
    <div aria-hidden="true" className="flex flex-wrap gap-2" data-slot="chip-placeholders">
      {Array.from({ length: count }, (_, i) => (
        <span
          // biome-ignore lint/suspicious/noArrayIndexKey: fixed placeholders without identity
          key={i}
          className="h-10 animate-pulse rounded-full bg-skeleton"
          style={{ width: widths[i % widths.length] }}
        />
      ))}
    </div>
  );
}
