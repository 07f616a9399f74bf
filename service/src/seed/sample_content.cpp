// The sample catalogue a fresh database starts with. Every text here was written for Vantoro.
#include "seed/sample_content.h"

#include <array>

namespace vantoro::seed {

std::vector<SampleUser> sample_users() {
  return {
      {"u-amina", "Amina Bello", "amina@example.org", "aminabello", "writer", true,
       "Writes from Kano about roads, wells and the people who wait beside them."},
      {"u-juma", "Juma Mwangi", "juma@example.org", "jumamwangi", "writer", false,
       "Mwandishi wa hadithi za pwani na mito. Writes in Kiswahili and English."},
      {"u-adebayo", "Adébáyọ̀ Ògúndélé", "adebayo@example.org", "adebayo", "writer", true,
       "Ìtàn àti àdììtú. Stories, riddles and the occasional locked room."},
      {"u-ngozi", "Ngozi Okafor", "ngozi@example.org", "ngoziokafor", "writer", false,
       "Weather watcher, teacher, writer of short things in Igbo and English."},
      {"u-thandi", "Thandiwe Dlamini", "thandiwe@example.org", "thandiwe", "writer", false,
       "Izinkondlo nezindaba. Poems written late at night."},
      {"u-layla", "Layla Haddad", "layla@example.org", "laylahaddad", "writer", false,
       "أكتب عن الواحات والرسائل التي لا تصل."},
      {"u-kofi", "Kofi Mensah", "kofi@example.org", "kofimensah", "reader", false,
       "Reads on the bus, finishes on the weekend."},
      {"u-zainab", "Zainab Yusuf", "zainab@example.org", "zainabyusuf", "reader", false,
       "Poetry first, everything else after."},
      {"u-halima", "Halima Sani", "halima@example.org", "halimasani", "reader", false,
       "Ina karanta labarai kafin barci. Hausa stories first, then whatever my book club picks."},
  };
}

std::vector<std::string_view> sample_genres() {
  return {"Literary",  "Poetry",      "Mystery", "Romance",    "Adventure",
          "Folktales", "Non-fiction", "Science", "Historical", "Children"};
}

namespace {

constexpr std::array kWeather = {
    "The wind came out of the north-east before dawn and did not change its mind all day.",
    "Rain in the morning, fine and slanting, and then a washed sky that made the island look "
    "new.",
    "A flat calm. The sea lay like a sheet of tin and the gulls sat on it without moving.",
    "Heavy cloud, low enough to touch the top gallery; I kept the lamp turning from noon.",
    "Hot and bright. The paint on the south rail blistered and smelled of pine.",
    "A squall at four bells in the afternoon, gone as fast as it came, leaving the cistern "
    "a hand fuller.",
    "Haze over the mainland so thick that the hills were only a rumour.",
    "The monsoon is making up its mind. Gusts from the south, then nothing, then gusts again.",
    "Clear and cold in the night; every star out, and the beam cutting through them like a "
    "scythe.",
    "Fog from the sea at first light. I sounded the horn every two minutes until ten.",
    "A steady breeze from the west, the kind the fishermen call a working wind.",
    "Thunder far off over the mainland, but not a drop here. The barometer could not decide "
    "either.",
};

constexpr std::array kSea = {
    "Long swells from the open ocean, breaking white on the outer reef.",
    "The tide ran very low and showed the old wreck on the sandbar, ribs and all.",
    "Short, choppy water in the channel; two dhows tacked back and forth for an hour before "
    "they got through.",
    "The sea was the green of bottle glass near the rocks and ink-blue beyond them.",
    "A big spring tide; water over the landing steps for the first time this season.",
    "Phosphorescence in the wake of the night boats, like someone had spilled a lamp in the "
    "water.",
    "Driftwood on the north beach: a plank with blue paint and half a name I could not read.",
    "Quiet water. I could hear the reef breathing from the kitchen door.",
    "The current set hard to the south; the fishing canoes stayed close to shore.",
    "Swell from two directions at once, which makes the water in the channel stand up in "
    "little peaks.",
};

constexpr std::array kWork = {
    "Trimmed the wicks, polished the lens, and wiped the salt from every pane of the lantern.",
    "Wound the clockwork that turns the light; the weights were down to the last turn of "
    "rope.",
    "Painted two more sections of the stair rail. Forty-one steps still to do.",
    "Carried oil up from the store in the small cans. My knees counted every step.",
    "Mended the shutter on the keeper's room with a hinge made from a tin lid.",
    "Cleared sand from the cistern gutter and checked the water: clean, with a taste of the "
    "roof.",
    "Tested the fog horn and oiled its bellows. It groans like an old cow but it will do.",
    "Wrote up the weather returns for the month and sealed them for the supply boat.",
    "Scraped rust from the gallery door and worked grease into the bolt until it slid.",
    "Repaired the chicken coop after the night's wind. One hen is still sulking.",
    "Sorted the spare mantles and found six cracked. Noted for the next order.",
    "Swept the lantern room and the stair, then swept them again because of the wind.",
};

constexpr std::array kSeen = {
    "Three dhows passed northward in the afternoon, sails full, riding low with cargo.",
    "A turtle came up on the south beach after dark; I kept the torch off and watched from "
    "the rocks.",
    "The steamer from the south passed at nine in the evening, all her portholes lit.",
    "A pod of dolphins worked the channel for an hour, driving small fish against the reef.",
    "Two boys from the mainland rowed out with mangoes and news; I paid them in fish hooks.",
    "A heron stood on the landing all morning as if waiting for the supply boat too.",
    "Saw the lights of the fishing fleet strung along the horizon like a second coastline.",
    "No vessels at all today. The sea kept its own company and so did I.",
    "A small boat with a torn sail needed a tow into the lee; the fishermen shared their "
    "tea.",
    "Frigate birds very high, which the old keeper said means weather within two days.",
    "The ferry to the mainland blew three short blasts as she passed, her usual greeting.",
    "A whale spouted twice beyond the reef and did not show again.",
    "The supply boat's smoke on the horizon at noon, though she did not come in.",
    "Crabs in their hundreds on the rocks at low water, all of them walking the same way.",
};

constexpr std::array kThoughts = {
    "I thought about my mother's kitchen and the sound of the grinding stone at dawn.",
    "The log is the only voice I hear some days. I try to keep it honest.",
    "There is a kind of music in the turning of the light if you listen long enough.",
    "I read two chapters of the borrowed book and rationed myself to stop there.",
    "A keeper's work is to keep, the old hand told me. Not to own, not to change. To keep.",
    "Counted the days to the next boat and then made myself stop counting.",
    "The island is small, but the sky over it is the largest thing I have ever lived under.",
    "Tonight the beam seemed to reach farther than usual, though I know that cannot be.",
    "I spoke aloud to the hens for a while. They had nothing to add.",
    "Somewhere out there a navigator is checking the light against a chart. That is enough.",
    "Wrote a letter home that I will not send until I have something to say.",
    "Found myself humming a song I did not know I remembered.",
};

constexpr std::array kSupplies = {
    "lamp oil, four drums",    "rice, one sack",       "tea, two tins",
    "lamp mantles, one dozen", "matches, a waxed box", "paint, white, one can",
    "flour, one sack",         "sugar, a small sack",  "a letter from home",
    "fish hooks, three cards", "soap, six bars",       "lime for the walls, two bags",
};

}  // namespace

std::string keepers_log_markup(int days) {
  std::string out;
  out.reserve(static_cast<std::size_t>(days) * 700);
  out +=
      "The log below is copied as it was kept, one entry for each day of the season, "
      "with nothing added but the headings.\n\n";
  for (int day = 1; day <= days; ++day) {
    const auto pick = [day](auto& pool, int salt) -> const char* {
      return pool[static_cast<std::size_t>(day * 7 + salt * 13 + day / 5) % pool.size()];
    };
    out += "### Day " + std::to_string(day) + "\n\n";
    out += pick(kWeather, 1);
    out += " ";
    out += pick(kSea, 2);
    out += "\n\n";
    out += pick(kWork, 3);
    out += " ";
    out += pick(kSeen, 4);
    out += "\n\n";
    out += "*";
    out += pick(kThoughts, 5);
    out += "*\n\n";
    if (day % 14 == 0) {
      out += "Supply boat came in on the morning tide. Landed:\n\n";
      for (int i = 0; i < 4; ++i) {
        out += "- ";
        out += kSupplies[static_cast<std::size_t>(day / 14 + i * 5) % kSupplies.size()];
        out += "\n";
      }
      out += "\n";
    }
    if (day % 30 == 0) {
      out += "| Month's end | Nights lit | Hours of fog | Vessels logged |\n";
      out += "|---|---|---|---|\n";
      out += "| Month " + std::to_string(day / 30) + " | 30 | " +
             std::to_string((day * 3) % 17 + 4) + " | " + std::to_string((day * 7) % 41 + 60) +
             " |\n\n";
      out += "---\n\n";
    }
  }
  out += "> The light was never dark. That is the whole of the report.\n";
  return out;
}

std::vector<SampleWork> sample_works() {
  std::vector<SampleWork> works;

  works.push_back({
      "w-salt-road-letters",
      "The Salt Road Letters",
      "u-amina",
      "en",
      "Letters between a caravan trader and her younger brother, written on the road from "
      "Agadez to Kano and never quite answered in order.\n\nA short novel in letters.",
      {"Literary", "Historical"},
      {
          {"A Note Before the Letters", R"md(
These letters were found folded inside a ledger, the ledger wrapped in indigo cloth, the cloth tied with a cord that had once been red.

They are printed here in the order they were *written*, which is not the order in which they were *read*. Where a word could not be made out, a dash stands in its place.

> A letter is a road with one traveller on it.
)md",
           true},
          {"First Letter: From the Edge of the Sand", R"md(
Dear Sani,

We left the wells at Tadeliza three days ago. The camels are thin but patient, and so am I. The salt slabs are tied two to a side, wrapped in grass mats, and they knock together with a sound like someone quietly counting.

You asked me what the desert looks like. It looks like the sky fell down and forgot to get up. In the mornings it is pink, then white, then so bright that I wear my veil over my eyes as well as my mouth.

The caravan master says we will reach the market in twenty days if the wind is kind. **Do not tell Mother the wind is ever unkind.** Tell her I am eating well, which is true, and that I am sleeping well, which is nearly true.

Your sister,\
Hauwa
)md"},
          {"Second Letter: The Well That Was Dry", R"md(
Dear Sani,

The well at the halfway place was dry. We stood around it like mourners. Old Garba lowered the bucket anyway, all the way down, and brought it up full of nothing but cooler air. He said even that was worth something, and he made us each breathe it.

We turned east to the next well, which added two days. I have learned that a caravan is not a line of camels but a line of decisions, and every decision costs water.

I am keeping accounts for the master now. He cannot read but he can count faster than I can write, so I write and he checks me, and between us we have not lost a single cowrie.

- Salt: forty slabs, two cracked
- Dates: one sack, half eaten
- Patience: running low

Greet everyone,\
Hauwa
)md"},
          {"Third Letter: Kano", R"md(
Dear Sani,

Kano! The walls are red and they go on for longer than a morning's walk. Inside them there are more people than I have seen in my whole life put together, and every one of them is selling something.

We sold the salt in two days. The master gave me a share, more than he promised, because of the accounts. I have bought you a knife with a brass handle and Mother a length of cloth the colour of the evening sky at the edge of the sand.

I am coming home with the next caravan. If this letter reaches you before I do, go and stand at the edge of the village in the evenings and look north. If it does not, then I will be the one standing there, looking at you.

Your sister, always,\
Hauwa
)md"},
      },
      0,
  });

  works.push_back({
      "w-keeper-of-ras-kamba",
      "The Keeper of Ras Kamba Light",
      "u-juma",
      "en",
      "One season on a lighthouse island off the coast: the weather, the ships, the hens, and "
      "a keeper learning to be alone without being lonely.",
      {"Literary", "Adventure"},
      {
          {"Arrival", R"md(
The supply boat left me on the landing with two trunks, a basket of hens and the smell of diesel going away across the water.

The island is four hundred paces long and two hundred wide. I know because I walked it twice before the boat was out of sight, first along the shore and then across the middle, where the lighthouse stands on the only rise like a finger raised to ask a question.

The old keeper had gone the week before. He left the log open on the table with a pencil in the fold, and a note in capitals: **WIND THE CLOCK BEFORE YOU DO ANYTHING ELSE.** I wound the clock. Then I sat on the gallery with my back against the warm wall and watched the sun go down into the sea, and at the moment it touched the water I went in and lit the lamp.

That was the first night. The beam went round, and round, and round, and I counted its turns until I fell asleep in the chair.
)md"},
          {"The Long Season", keepers_log_markup(250)},
          {"What the Light Saw", R"md(
On the last morning the relief keeper came up the steps with his own basket of hens, and we stood in the lantern room together, strangers who already knew each other's habits from the log.

I showed him the shutter with the tin-lid hinge, the place on the stair where the paint runs out, and the hen who sulks. He showed me a photograph of his daughters. Then I gave him the pencil.

From the boat I watched the island get small. It did not take long. When I could no longer see the lighthouse itself, I could still see where it was, because of the way the gulls circled it, and then I could not see even that.

*Keep,* the old hand had said. *Not own, not change. Keep.* I had kept it. Now it was keeping someone else.
)md"},
      },
      9,
  });

  works.push_back({
      "w-small-hours",
      "Small Hours",
      "u-thandi",
      "en",
      "Short poems written between midnight and the first bus: kettles, radios, neighbours, "
      "and the sky over a township that never quite goes dark.",
      {"Poetry"},
      {
          {"One: The Kettle", R"md(
## The Kettle

The kettle clicks off in the dark\
like a small door closing,\
and the whole house listens\
to see who will come through.

## Radio

Somebody's radio two walls over\
is playing a song my mother loved.\
I do not know their name.\
Tonight I know their heart.

## Inventory

- one cup, chipped
- one spoon, bent from opening tins
- one window, facing east
- one me, facing it
)md"},
          {"Two: Neighbours", R"md(
## Washing Line

Mrs Khumalo's sheets\
breathe in and out on the line\
as if the yard were sleeping\
and dreaming of sails.

## The Dog at Number Nine

He barks at the moon,\
at the wind, at the bus,\
at nothing at all,\
which is to say at *everything* he loves.

## Borrowed Sugar

She brought back the sugar in a jar\
fuller than the one I lent.\
That is how debts work here:\
they grow, and nobody minds.
)md"},
          {"Three: First Bus", R"md(
## Half Past Four

The sky goes from ink\
to the blue of a school shirt\
washed a hundred times.

## First Bus

Headlights round the corner.\
Every face at the stop\
turns toward them like sunflowers\
that have somewhere to be.

> Write it down before the day\
> comes and takes it from you.
)md"},
      },
      14,
  });

  works.push_back({
      "w-backyard-weather",
      "The Backyard Weather Station",
      "u-ngozi",
      "en",
      "How to watch the weather with a jam jar, a stick and a notebook, and what a year of "
      "such watching taught one schoolteacher in Enugu.",
      {"Non-fiction", "Science"},
      {
          {"Why Watch the Sky", R"md(
# Why watch the sky

Every farmer, fisher and cyclist is already a weather watcher. They simply do not write it down. This book is about **writing it down**, because a guess you record is a guess you can check, and a guess you can check is the beginning of science.

You will need:

1. A straight-sided glass jar
2. A ruler with millimetres
3. A stick, a string and a strip of cloth
4. A notebook that lives in the same place every day

None of it costs much. All of it rewards patience.
)md"},
          {"The Rain Gauge", R"md(
# The rain gauge

A rain gauge is only a jar that stands still. Put it in the open, away from roofs and trees, with its mouth level. After rain, stand the ruler in the water and read the depth.

> A millimetre of rain on your jar is a millimetre of rain on the whole field.

Write the reading in the same form every time. Mine looks like this:

```
date        time   rain_mm  sky
2024-06-03  07:00  12       overcast, clearing
2024-06-04  07:00  0        clear
```

Empty the jar after every reading. A jar that is never emptied measures only your forgetfulness.

## What a year of readings looked like

| Month | Rain (mm) | Rainy days |
|---|---|---|
| April | 98 | 9 |
| June | 241 | 19 |
| August | 176 | 15 |
| October | 203 | 16 |
| December | 4 | 1 |

The `August break`, the dry spell in the middle of the rains, showed up plainly in my notebook long before I knew it had a name.
)md"},
          {"The Wind Sock", R"md(
# The wind sock

Tie the strip of cloth to the string and the string to the top of the stick. Plant the stick where the wind can find it from every side. The cloth points *away* from where the wind is coming from, so a cloth pointing south means a north wind.

For strength, use the old sailors' way of describing what you see rather than what you feel:

- Smoke rises straight up: calm
- Leaves rustle, the cloth lifts: a light breeze
- Small branches move, dust blows: a moderate breeze
- Whole trees sway, walking is hard: a gale, so go inside and write it down from there

~~Guessing~~ Watching is a skill. After a month you will know the wind by the sound it makes in the mango tree.
)md"},
      },
      21,
  });

  works.push_back({
      "w-nine-doors",
      "Nine Doors on Adeola Street",
      "u-adebayo",
      "en",
      "A landlady, nine tenants, one missing rent box and a detective who is mostly a retired "
      "schoolteacher with a good memory for handwriting.",
      {"Mystery"},
      {
          {"The Empty Box", R"md(
Mrs Adeyemi kept the rent box under the third step of the staircase, where the wood was loose and everybody knew it was loose, which she said was the safest place of all because nobody would think her foolish enough to keep it there.

On the first Monday of the month the box was where it always was. It was simply empty.

Nine doors opened onto that staircase. Behind them lived a tailor, two nurses who worked opposite shifts, a student of law, a pastor's widow, a man who repaired radios, a couple with twins, and Mr Babatunde Ola, who had been a teacher of English for thirty-one years and who now, in his retirement, corrected the spelling on the notices pasted to the gate.

"Somebody," said Mrs Adeyemi, standing in the courtyard with the box held up like evidence in court, "has been *very* clever. And somebody is going to be very sorry."

Mr Ola put on his glasses.
)md"},
          {"Handwriting", R"md(
Every tenant had signed the rent book. Every tenant had also, at one time or another, written a note to the landlady: about the water, about the noise, about the twins.

Mr Ola asked to see the notes.

"They are complaints," said Mrs Adeyemi. "What can complaints tell you?"

"Everything," said Mr Ola. "People are never so much themselves as when they are complaining."

He laid the notes out on his table in nine rows. He looked at the way each writer made the letter *g*, and the way each one crossed a *t*, and which of them pressed so hard that the words could be read again on the page beneath.

Then he turned over the slip of paper that had been left in the empty box, the one that said only **SORRY — WILL RETURN**, and he smiled, because the word *return* had been spelled correctly, and only two people on Adeola Street ever did that.
)md"},
          {"The Tenth Door", R"md(
It was not one of the nine.

There was a tenth door on Adeola Street, at the bottom of the staircase, so small that everyone forgot it: the cupboard where the landlady kept her brooms and where her nephew, home from university, had been sleeping for a week because his hostel had flooded.

He returned every naira on Friday, with a note in his best handwriting and a receipt for the textbooks he had bought.

"You see," said Mr Ola, handing back the rent box, "the most important clue was that the thief said sorry. Thieves do not say sorry. *Family* says sorry."

Mrs Adeyemi moved the box to under the fourth step. Everybody knew.
)md"},
      },
      28,
  });

  works.push_back({
      "w-tauraruwar-safiya",
      "Tauraruwar Safiya",
      "u-amina",
      "ha",
      "Labarin wata yarinya mai suna Safiya da burinta na zama malamar makaranta a ƙauyensu.",
      {"Romance", "Literary"},
      {
          {"Babi na Ɗaya: Rijiya", R"md(
Safiya ta tashi da sassafe. Rana ba ta fito ba tukuna, amma tauraruwar safiya tana haskakawa a gabas kamar fitilar da wani ya manta ya kashe.

Ta ɗauki tulu ta nufi rijiya. A hanya ta ji kukan zakara, da hayaniyar awaki, da muryar mahaifiyarta tana kiran sunanta daga nesa.

A bakin rijiya ta tarar da Musa, ɗan maƙerin ƙauyen, yana jan guga.

"Ina kwana, Safiya?" in ji shi.

"Lafiya lau," ta amsa, tana murmushi. "Kai ne farko yau?"

"A'a," ya ce. "*Tauraruwa* ce farko. Ni ne na biyu."
)md"},
          {"Babi na Biyu: Littafi", R"md(
Mahaifin Safiya ya dawo daga kasuwar Kano da littafi guda ɗaya a cikin jakarsa. Littafin ya tsufa, shafukansa sun yi rawaya, amma Safiya ta riƙe shi kamar zinariya.

Kowace yamma tana zaune a ƙarƙashin bishiyar darbejiya tana karanta shi ga ƙananan yara. Da farko yara biyu ne kawai. Bayan mako guda sun zama goma. Bayan wata guda, har da manya suna zuwa suna saurare.

> Ilimi gishirin zaman duniya.

Wata rana Musa ya zo ya zauna a bayan yaran, ba tare da ya ce komai ba. Safiya ta ga shi, amma ta ci gaba da karatu. Muryarta ba ta girgiza ba. Sai dai zuciyarta.
)md"},
          {"Babi na Uku: Makaranta", R"md(
Da damina ta zo, dattawan ƙauyen sun taru a gidan mai gari. Sun yanke shawara: za a gina ɗaki guda ɗaya na makaranta, kusa da rijiya, inda kowa zai iya zuwa.

Musa da mahaifinsa suka ƙera ƙofar da tagogi. Matan ƙauyen suka kawo tabarmi. Safiya kuma, da littafinta ɗaya tilo, ta zama malama ta farko.

A ranar farko ta rubuta kalma guda a kan allo: **GOBE**.

"Me ya sa wannan kalmar?" wani yaro ya tambaya.

"Saboda," in ji Safiya, "duk abin da muka koya yau, na gobe ne."
)md"},
      },
      35,
  });

  works.push_back({
      "w-kurege-da-rijiya",
      "Kurege da Rijiya",
      "u-amina",
      "ha",
      "Gajeren labarin yara: yadda kurege mai wayo ya koyi cewa wayo ba ya maye gurbin gaskiya.",
      {"Folktales", "Children"},
      {
          {"Kurege Mai Wayo", R"md(
A wani lokaci can da, akwai wani kurege da ke zaune kusa da wata tsohuwar rijiya. Kurege yana da wayo sosai, kuma ya san haka.

Duk lokacin da dabbobi suka zo shan ruwa, sai kurege ya ce musu: "Ruwan nan nawa ne. Ku biya ni da abinci kafin ku sha."

Giwa ta ba shi ganye. Raƙumi ya ba shi dabino. Ko ɗan tsuntsu ma ya kawo masa ƙwaya ɗaya.

Kurege ya yi ƙiba, amma bai gode wa kowa ba.
)md"},
          {"Ranar Fari", R"md(
Wata shekara ruwan sama bai sauka ba. Rijiya ta fara bushewa. Dabbobi suka zo, amma babu ruwa sai kaɗan a ƙasan rijiyar.

Kurege ya ce, "Ku biya ni ninki biyu!"

Sai tsohuwar kunkuru ta yi dariya a hankali. "Kurege," ta ce, "rijiya ba ta san sunanka ba. Ruwan ba naka ba ne, na kowa ne. Idan muka raba shi, duk za mu rayu."

Kurege ya yi shiru na dogon lokaci. Sannan ya ɗauki ganyen giwa ya mayar mata.

*Darasi:* wayo yana da kyau, amma gaskiya ta fi shi.
)md"},
      },
      38,
  });

  works.push_back({
      "w-safari-ya-mto-tana",
      "Safari ya Mto Tana",
      "u-juma",
      "sw",
      "Ndugu wawili wanasafiri kwa mtumbwi kutoka Garissa hadi baharini, wakibeba barua ya "
      "babu yao na siri ambayo hawajui.",
      {"Adventure"},
      {
          {"Sura ya Kwanza: Mtumbwi", R"md(
Asubuhi ile mto ulikuwa na rangi ya chai ya maziwa. Baraka alisimama ukingoni, akimtazama kaka yake Hamisi akifunga mizigo ndani ya mtumbwi mwembamba.

"Tutafika kweli?" Baraka aliuliza.

"Mto unajua njia," Hamisi alijibu. "Sisi tunafuata tu."

Ndani ya mfuko wa plastiki, uliofungwa kwa kamba mara tatu, kulikuwa na barua ya babu yao. Juu yake aliandika kwa mkono uliotetemeka: **Ifikishwe Lamu, kwa mkono, si kwa posta.**

Walisukuma mtumbwi majini. Kiboko mmoja aliinua kichwa, akawatazama, kisha akazama tena bila kusema neno.
)md"},
          {"Sura ya Pili: Usiku wa Mamba", R"md(
Jua lilipozama walipiga kambi kwenye kisiwa kidogo cha mchanga katikati ya mto. Hamisi aliwasha moto mdogo. Baraka alihesabu nyota mpaka akachoka.

Usiku wa manane Baraka aliamka. Kando ya maji aliona macho mawili yakiangaza kama taa ndogo za gari.

"Hamisi," alinong'ona. "*Hamisi!*"

Kaka yake aliamka, akachukua kijinga cha moto, akakiinua juu. Macho yale yalirudi nyuma polepole, yakazama.

"Mamba haogopi watu," Hamisi alisema. "Anaogopa moto. Na sisi tunaogopa giza. Kwa hiyo tukae karibu na moto, sote wawili."

Hawakulala tena usiku ule. Walizungumza kuhusu babu, na kuhusu barua, na kuhusu bahari ambayo Baraka hakuwahi kuiona.
)md"},
          {"Sura ya Tatu: Bahari", R"md(
Siku ya tisa maji yalianza kuwa na ladha ya chumvi. Mikoko ilisimama pande zote kama askari waliochoka.

Kisha, ghafla, mto uliisha na bahari ikaanza. Baraka alisimama ndani ya mtumbwi, jambo ambalo Hamisi alikuwa amemkataza mara mia, na akapiga kelele bila maneno.

Huko Lamu walimtafuta mzee aitwaye Bwana Athmani. Alifungua barua, akaisoma mara mbili, kisha akacheka mpaka machozi yakamtoka.

"Babu yenu," alisema, "ananidai shilingi kumi tangu mwaka wa sabini na tatu. Na anasema amewatuma ninyi wawili kuzichukua, kwa sababu alitaka mwone bahari kabla hajafa."

Alitoa shilingi kumi mfukoni, akazikunja ndani ya barua mpya.
)md"},
      },
      42,
  });

  works.push_back({
      "w-mashairi-ya-pwani",
      "Mashairi ya Pwani",
      "u-juma",
      "sw",
      "Mashairi mafupi kuhusu upepo, mawimbi, na watu wa pwani wanaoishi kati ya bahari na "
      "nchi kavu.",
      {"Poetry"},
      {
          {"Upepo wa Kusi", R"md(
## Upepo wa Kusi

Upepo wa kusi unavuma,\
unabeba harufu ya karafuu,\
unagonga milango ya mbao\
kama mgeni asiye na haraka.

## Jahazi

Jahazi linarudi jioni,\
tanga lake limechanika kidogo,\
lakini nahodha anaimba:\
*tumefika, tumefika.*
)md"},
          {"Mawimbi", R"md(
## Mawimbi

Mawimbi hayachoki kuja,\
hayachoki kurudi.\
Labda ndiyo maana\
bahari haizeeki.

## Mama wa Samaki

Mama anauza samaki sokoni,\
mikono yake ina chumvi ya miaka.\
Ukimuuliza bei,\
anakuuliza kwanza: *umekula?*
)md"},
      },
      47,
  });

  works.push_back({
      "w-ijapa-ati-ilu-atijo",
      "Ìjàpá àti Ìlù Àtijọ́",
      "u-adebayo",
      "yo",
      "Ìtàn tuntun nípa Ìjàpá, ìlù àtijọ́ kan tí ó ń sọ̀rọ̀, àti ìdí tí kò fi yẹ kí a máa "
      "fi ọgbọ́n tan àwọn ẹlòmíràn.",
      {"Folktales", "Children"},
      {
          {"Orí Kìíní: Ìlù Náà", R"md(
Ní ìgbà kan, Ìjàpá ń gbé ní abúlé kékeré kan lẹ́bàá odò. Ó fẹ́ràn oúnjẹ púpọ̀, ṣùgbọ́n kò fẹ́ràn iṣẹ́ rárá.

Lọ́jọ́ kan, ó rí ìlù àtijọ́ kan lábẹ́ igi ìrókò. Ìlù náà ti gbó, awọ rẹ̀ sì ti fà ya díẹ̀. Nígbà tí Ìjàpá lù ú lẹ́ẹ̀kan, ìlù náà sọ̀rọ̀:

"Ta ló jí mi?"

Ìjàpá fò sẹ́yìn. "Kò sí ẹni tó jí ọ! Mo kàn rí ọ ni."

"Bí o bá lù mí pẹ̀lú ọkàn tòótọ́," ìlù náà wí, "màá fún ọ ní ohun tí o nílò. Ṣùgbọ́n bí o bá lù mí pẹ̀lú ẹ̀tàn, màá sọ òtítọ́ fún gbogbo ayé."
)md"},
          {"Orí Kejì: Àsè Ọba", R"md(
Ọba pe gbogbo ẹranko sí àsè ńlá. Ìjàpá gbé ìlù náà lọ, ó sì wí fún gbogbo ènìyàn pé òun ni onílù tó dára jùlọ ní ilẹ̀ Yorùbá.

Ó lu ìlù náà. Ṣùgbọ́n dípò orin, ìlù náà kọrin báyìí:

> Ìjàpá kò gbin iṣu,\
> Ìjàpá kò ro oko,\
> Ìjàpá fẹ́ jẹun ní àsè,\
> Ìjàpá fẹ́ kí a yìn òun.

Gbogbo ẹranko bú sẹ́rìn-ín. Ojú ti Ìjàpá gidigidi.
)md"},
          {"Orí Kẹta: Ẹ̀kọ́", R"md(
Lẹ́yìn àsè náà, Ìjàpá padà sí ilé pẹ̀lú ìlù rẹ̀. Ó jókòó fún ìgbà pípẹ́, kò sọ̀rọ̀.

Ní ọjọ́ kejì, ó jí ní kùtùkùtù, ó lọ sí oko, ó sì gbin iṣu fún ìgbà àkọ́kọ́ nínú ayé rẹ̀. Ọwọ́ rẹ̀ dùn ún. Ẹ̀yìn rẹ̀ dùn ún.

Ní alẹ́, ó lu ìlù náà lẹ́ẹ̀kan sí i. Lọ́tẹ̀ yìí, ìlù náà kọ orin dídùn kan, orin tí ó mú kí gbogbo abúlé jó.

**Ẹ̀kọ́ ìtàn yìí:** òtítọ́ ni ìlù tí kì í ṣẹ̀ṣẹ̀ já.
)md"},
      },
      50,
  });

  works.push_back({
      "w-oge-mmiri-ozuzo",
      "Oge Mmiri Ozuzo",
      "u-ngozi",
      "ig",
      "Akụkọ dị mkpirikpi banyere otu nwa agbọghọ, nne ya nne, na mmiri ozuzo mbụ nke afọ.",
      {"Literary"},
      {
          {"Isi Nke Mbụ: Igwe Ojii", R"md(
Mmiri malitere izo n'ụtụtụ ahụ. Adaeze nọ n'ime ụlọ, na-ele anya site na windo, ka ụmụntakịrị na-agba ọsọ n'okporo ụzọ na-achị ọchị.

Nne nne ya nọ ọdụ n'oche osisi ya, na-ege ntị n'ụda mmiri n'elu ụlọ.

"Ị na-anụ ya?" nne nne ya jụrụ. "Mmiri na-agụ egwu."

Adaeze gere ntị. Na mbụ, ọ nụrụ naanị mkpọtụ. Mgbe ahụ, nwayọọ nwayọọ, ọ nụrụ egwu ahụ: ụda ukwu, ụda ubọ, ụda obi.
)md"},
          {"Isi Nke Abụọ: Ala Na-esi Ísì", R"md(
Mgbe mmiri kwụsịrị, ala nọ na-esi ísì ọma. Nne nne ya kpọọrọ ya pụọ n'ogige.

"Nke a," ka o kwuru, na-ebuli aka ala mmiri, "bụ ísì nke afọ ọhụrụ. Ọ bụghị Jenụwarị. Ọ bụ ugbu a."

Ha kụrụ mkpụrụ ọka n'akụkụ ụlọ. Adaeze kụrụ ise. Nne nne ya kụrụ ise.

*Ka anyị hụ nke ga-ebu ụzọ pulite,* nne nne ya kwuru, na-achị ọchị.

Ha abụọ maara na ọ gaghị adị mkpa onye meriri.
)md"},
      },
      54,
  });

  works.push_back({
      "w-izinkanyezi-zasebusuku",
      "Izinkanyezi Zasebusuku",
      "u-thandi",
      "zu",
      "Izinkondlo ezimfushane ngobusuku, ngogogo, nangezinkanyezi ezikhanyisa indlela "
      "eya ekhaya.",
      {"Poetry"},
      {
          {"Ingxenye Yokuqala: Ugogo", R"md(
## Ugogo

Ugogo wayehlala phandle ebusuku\
ebala izinkanyezi ngeminwe yakhe.\
Wayethi: *leyo ngeyakho,*\
*naleyo ngekamama wakho.*

## Isitofu

Isitofu sikhala kancane,\
itiye liyabila,\
futhi indlu igcwele\
iphunga lekhaya.
)md"},
          {"Ingxenye Yesibili: Indlela", R"md(
## Indlela Eya Ekhaya

Uma ngilahlekile,\
ngibheka phezulu.\
Izinkanyezi azikhulumi,\
kodwa ziyakhomba.

## Ekuseni

Ilanga liyaphuma,\
izinkanyezi ziyalala.\
Kodwa ngiyazi ukuthi zikhona,\
njengogogo wami.
)md"},
      },
      58,
  });

  works.push_back({
      "w-rasail-min-alwaha",
      "رسائل من الواحة",
      "u-layla",
      "ar",
      "رسائل قصيرة تكتبها معلمة شابة من واحة بعيدة إلى صديقتها في المدينة، عن الماء والنخيل "
      "والأطفال الذين يتعلمون القراءة تحت الشجر.",
      {"Literary"},
      {
          {"الرسالة الأولى: الوصول", R"md(
عزيزتي سلمى،

وصلتُ إلى الواحة مع غروب الشمس. كان النخيل طويلاً إلى درجة أنني ظننته يسند السماء. استقبلني شيخ القرية بالتمر والحليب، وقال لي: **هنا الوقت يمشي على قدميه.**

المدرسة غرفة واحدة بجدران من الطين، وفيها سبورة قديمة وثلاثة عشر طفلاً ينظرون إليّ كأنني جئت من القمر.

سأكتب لكِ كل أسبوع. أعدكِ.

صديقتكِ،\
نور
)md"},
          {"الرسالة الثانية: الماء", R"md(
عزيزتي سلمى،

تعلمتُ هذا الأسبوع أن الماء هنا له مواعيد. كل بستان يأخذ نصيبه من العين ساعةً بعد ساعة، ويحفظ الكبار هذه المواعيد كما نحفظ نحن أسماء الشوارع.

سألتُ الأطفال: ما أثمن شيء في الواحة؟ قالت فاطمة، وهي أصغرهم: *الماء.* وقال يوسف: *الظل.* وقال آخر بصوت خافت: *المعلمة.*

> الماء يُقسَم، أما الفرح فيتضاعف حين نقسمه.

ضحكتُ، ثم ذهبتُ إلى البيت وبكيتُ قليلاً. لا تخبري أحداً.

صديقتكِ،\
نور
)md"},
      },
      61,
  });

  works.push_back({
      "w-second-novel-notes",
      "Notes Toward a Second Novel",
      "u-ngozi",
      "en",
      "Working notes. Not ready for readers yet.",
      {"Literary"},
      {
          {"Notes", R"md(
- A woman who measures rain for a living
- Her brother who cannot stand still in weather of any kind
- The year the rains came early and stayed late

Start with the jar.
)md"},
      },
      64,
      true,
  });

  return works;
}

std::vector<SampleReview> sample_reviews() {
  return {
      {"w-salt-road-letters", "u-kofi", 5,
       "I read the last letter standing up at the bus stop and missed my bus.", 12},
      {"w-salt-road-letters", "u-zainab", 4, "Short and full of light. I wanted a fourth letter.",
       15},
      {"w-salt-road-letters", "u-juma", 5, "Hauwa's accounts made me laugh out loud.", 16},
      {"w-keeper-of-ras-kamba", "u-zainab", 4,
       "The long season is long, and that is the point. Read a week of it a night.", 40},
      {"w-keeper-of-ras-kamba", "u-adebayo", 3,
       "Beautiful, slow. The hen who sulks deserved her own book.", 44},
      {"w-small-hours", "u-zainab", 5, "'Borrowed Sugar' is going on my fridge.", 20},
      {"w-small-hours", "u-kofi", 4, "", 22},
      {"w-nine-doors", "u-kofi", 4, "I suspected the tailor the whole time. I was wrong.", 33},
      {"w-safari-ya-mto-tana", "u-amina", 5, "Usiku wa mamba! Nilishika pumzi.", 49},
      {"w-ijapa-ati-ilu-atijo", "u-ngozi", 5, "My class asked for it three days running.", 56},
  };
}

std::vector<SampleLibraryEntry> sample_library() {
  return {
      {"u-kofi", "w-keeper-of-ras-kamba", "reading", 1, 0.35, 60},
      {"u-kofi", "w-salt-road-letters", "finished", 3, 1.0, 12},
      {"u-kofi", "w-safari-ya-mto-tana", "want_to_read", -1, -1, 58},
      {"u-zainab", "w-small-hours", "reading", 2, 0.5, 62},
      {"u-zainab", "w-mashairi-ya-pwani", "want_to_read", -1, -1, 63},
      {"u-halima", "w-kurege-da-rijiya", "finished", 0, 1.0, 61},
      {"u-halima", "w-tauraruwar-safiya", "reading", 0, 0.6, 64},
      {"u-halima", "w-ijapa-ati-ilu-atijo", "want_to_read", -1, -1, 65},
  };
}

}  // namespace vantoro::seed
