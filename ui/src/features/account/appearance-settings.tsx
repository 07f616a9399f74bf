import { useTranslation } from "react-i18next";
import { SettingsCard } from "@/features/settings/settings-card";
import { SettingsPage } from "@/features/settings/settings-page";
import { LANGUAGES, useLanguage } from "@/lib/i18n";
import { type ThemePreference, useTheme } from "@/lib/theme";
import { useLanguageSwitch } from "./language-action";

const THEME_CHOICES = [
  { value: "light", label: "web:appearance.themeLight" },
  { value: "dark", label: "web:appearance.themeDark" },
  { value: "system", label: "web:appearance.themeSystem" },
] as const satisfies readonly { value: ThemePreference; label: string }[];

/** The appearance settings: theme preference and interface language. */
export function AppearanceSettings() {
  const { t } = useTranslation();
  const { preference, setPreference } = useTheme();
  const { language } = useLanguage();
  const switchLanguage = useLanguageSwitch();

  return (
    <SettingsPage title={t("settings.appearance")}>
      <SettingsCard title={t("web:appearance.theme")} hint={t("web:settingsPage.themeHint")}>
        {(titleId) => (
          <fieldset
            aria-labelledby={titleId}
            className="m-0 grid min-w-0 grid-cols-3 gap-1 rounded-lg border-0 bg-muted p-1"
          >
            {THEME_CHOICES.map((choice) => {
              const pressed = preference === choice.value;
              return (
                <button
                  key={choice.value}
                  type="button"
                  aria-pressed={pressed}
                  onClick={() => setPreference(choice.value)}
                  className={`rounded-md px-3 py-2 text-sm font-medium outline-none focus-visible:ring-2 focus-visible:ring-ring ${
                    pressed
                      ? "bg-background text-foreground shadow-sm"
                      : "text-muted-foreground hover:text-foreground"
                  }`}
                >
                  {t(choice.label)}
                </button>
              );
            })}
          </fieldset>
        )}
      </SettingsCard>

      <SettingsCard title={t("settings.language")} hint={t("web:appearance.languageHint")}>
        {(titleId) => (
          <fieldset
            aria-labelledby={titleId}
            className="m-0 grid min-w-0 gap-2 border-0 p-0 sm:grid-cols-2"
          >
            {LANGUAGES.map((entry) => {
              const pressed = language === entry.code;
              return (
                <button
                  key={entry.code}
                  type="button"
                  lang={entry.code}
                  dir={entry.dir}
                  aria-pressed={pressed}
                  // A failed fetch leaves the language as it was and says so.
                  onClick={() => switchLanguage(entry.code)}
                  className={`rounded-lg border px-4 py-3 text-start text-sm font-medium outline-none focus-visible:ring-2 focus-visible:ring-ring ${
                    pressed
                      ? "border-primary bg-primary-soft text-foreground"
                      : "border-border hover:bg-accent"
                  }`}
                >
                  {entry.name}
                </button>
              );
            })}
          </fieldset>
        )}
      </SettingsCard>
    </SettingsPage>
  );
}
