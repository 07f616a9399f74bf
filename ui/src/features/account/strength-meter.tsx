import { useTranslation } from "react-i18next";
import { passwordStrength, STRENGTH_LEVELS } from "./validation";

const BARS = [1, 2, 3, 4] as const;

/** Four bars, the first `score` filled in the score's colour, and its label; hidden when empty. */
export function StrengthMeter({ password }: { password: string }) {
  const { t } = useTranslation();
  if (password.length === 0) return null;
  const score = passwordStrength(password);
  const level = score > 0 ? STRENGTH_LEVELS[score as keyof typeof STRENGTH_LEVELS] : undefined;
  return (
    <div data-slot="strength-meter" data-score={score} className="mt-2">
      <meter
        className="sr-only"
        min={0}
        max={4}
        value={score}
        aria-label={t("web:auth.strength.label")}
        aria-valuetext={level ? t(level.label) : String(score)}
      />
      <div aria-hidden="true" className="grid grid-cols-4 gap-1.5">
        {BARS.map((bar) => (
          <span
            key={bar}
            data-filled={bar <= score}
            className="h-1.5 rounded-full bg-muted"
            style={bar <= score && level ? { backgroundColor: level.colour } : undefined}
          />
        ))}
      </div>
      {level && (
        <p className="mt-1.5 text-xs font-semibold" style={{ color: level.colour }}>
          {t(level.label)}
        </p>
      )}
    </div>
  );
}
