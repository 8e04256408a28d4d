#!/usr/bin/env python3
"""Runs the benchmarks whose targets were missed, each beside its reference in
one interleaved run on one pinned processor, and prints the ratios.

    tools/bench_targets.py BUILD_DIR [PROCESSOR]

BUILD_DIR is a Release tree with the benchmarks built (-DCMAKE_BUILD_TYPE=Release);
PROCESSOR (default 1) is the processor the runs are pinned to. The present, atlas
and legacy 2D benchmarks need an X display of at least 1920 x 1080: they run under
xvfb-run. Each figure is the median of three repetitions.
"""
import json
import os
import subprocess
import sys
import tempfile

# name: (bench program under BUILD_DIR/bench, filter, [(label, measured, reference)])
PAIRS = {
    'collision': ('playsim/bench_collision', 'SweepTestLines|BareSegmentTests',
                  [('P_SweepTestLines', 'BM_SweepTestLines', 'BM_BareSegmentTests')]),
    'objects': ('playsim/bench_objects', 'SpawnAndRemove|ZeroFillAndAppend',
                [('spawn and removal', 'BM_SpawnAndRemoveThroughTheCache', 'BM_ZeroFillAndAppend')]),
    'damage': ('playsim/bench_damage', 'DamageKart|ResponseReference',
               [(f'P_DamageMobj kind {k}', f'BM_DamageKart/kind:{k}', f'BM_ResponseReference/kind:{k}')
                for k in (0, 1, 2, 3, 4, 7)]),
    'input': ('console/bench_input_events', 'Poll',
              [('key events', 'Poll/translated_to_ring', 'Poll/reference_sdl_queue')]),
    'positions': ('kart/bench_positions', 'ZudaUpdatePosition|SortReference',
                  [('K_ZudaUpdatePosition', 'BM_ZudaUpdatePosition', 'BM_SortReference')]),
    'players': ('game/bench_local_players', 'PlayerReborn|CopyPlayersReference',
                [('G_PlayerReborn', 'BM_PlayerReborn', 'BM_CopyPlayersReference')]),
    'maps': ('game/bench_level_flow', 'RandomMap',
             [('G_RandMap', 'RandomMap/rand_map', 'RandomMap/reference_one_pass')]),
    'view': ('render/bench_view', 'Interpolators|BlendIntoArray',
             [('plane interpolators', 'BM_ApplyAndRestoreInterpolators', 'BM_BlendIntoArray')]),
    'colour': ('render/bench_colour_tables', 'CachedTranslation|TwoLevelLookup',
               [('cached translation', 'BM_CachedTranslation', 'BM_TwoLevelLookup')]),
    'drawers': ('render/bench_drawers', 'BM_Span<R_DrawSpan_NPO2|BareSpanLoop<false>|SlopedAnySize',
                [('R_DrawSpan_NPO2', 'BM_Span<R_DrawSpan_NPO2, true>', 'BM_BareSpanLoop<false>'),
                 ('libdivide vs hardware division', 'BM_SlopedAnySizeLoop<libdivide::divider<uint32_t>>',
                  'BM_SlopedAnySizeLoop<yrvo::draw::HardwareDivider>')]),
    'flush': ('hwr2/bench_twodee_flush', '.',
              [('HUD flush', 'BM_FlushHudCpu', 'BM_CopyBatch')]),
    'present': ('hwr2/bench_present', 'Present',
                [('1080p present', 'BM_Present/1920/1080/min_warmup_time:0.200',
                  'BM_BarePresent/1920/1080/min_warmup_time:0.200')]),
    'text': ('screen/bench_text', 'DrawStringScaled|BuilderGlyphQuads',
             [('V_DrawStringScaled', 'BM_DrawStringScaled', 'BM_BuilderGlyphQuads')]),
    'typing': ('game/bench_presentation', 'TypePage',
               [('typing a page', 'BM_TypePage', 'BM_TypePageReference')]),
    'password': ('game/bench_unlocks', 'HashPassword|Argon2Reference',
                 [('M_HashPassword', 'BM_HashPassword', 'BM_Argon2Reference')]),
    'textures': ('resources/bench_r_textures', 'GenerateTexture',
                 [('R_GenerateTexture', 'BM_GenerateTexture', 'BM_GenerateTextureReference')]),
    'legacy 2d': ('hardware/bench_legacy_twodee', '.',
                  [('legacy 2D HUD', 'BM_LegacyHud', 'BM_Hwr2HudFlush')]),
    'legacy textures': ('hardware/bench_texture_cache', '.',
                        [('HWR_GenerateTexture', 'BM_LegacyGenerateTexture', 'BM_GenerateTexture')]),
    'tables': ('blua/bench_blua_table', 'ArrayTable|ArrayVectorReference',
               [('the array part', 'BM_ArrayTable', 'BM_ArrayVectorReference')]),
    'definitions': ('resources/bench_vdl_load', 'VdlLoad|TokenizerPass$',
                    [('1 MB definition file', 'BM_VdlLoad', 'BM_TokenizerPass')]),
    'battle objects': ('objects/bench_battle_objects', 'Battle',
                       [('battle tic', 'Battle/tic_8_karts_monitors_ufo_swarm', 'Battle/tic_8_karts_objects_skipped')]),
}
UNITS = {'ns': 1.0, 'us': 1e3, 'ms': 1e6, 's': 1e9}


def medians(build, program, pattern, processor):
    with tempfile.NamedTemporaryFile(suffix='.json') as out:
        command = ['taskset', '-c', processor, os.path.join(build, 'bench', program),
                   '--benchmark_filter=' + pattern, '--benchmark_enable_random_interleaving=true',
                   '--benchmark_repetitions=3', '--benchmark_report_aggregates_only=true',
                   '--benchmark_out=' + out.name, '--benchmark_out_format=json']
        env = dict(os.environ, SDL_AUDIODRIVER='dummy')
        if program.startswith(('hwr2/', 'hardware/')):
            command = ['xvfb-run', '-a', '-s', '-screen 0 1920x1200x24'] + command
        else:
            env['SDL_VIDEODRIVER'] = 'dummy'
        subprocess.run(command, env=env, check=True, capture_output=True)
        data = json.load(open(out.name))
    return {b['run_name']: b['real_time'] * UNITS[b['time_unit']]
            for b in data['benchmarks'] if b.get('aggregate_name') == 'median'}


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build, processor = sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else '1'
    for program, pattern, pairs in PAIRS.values():
        times = medians(build, program, pattern, processor)
        for label, measured, reference in pairs:
            if measured in times and reference in times:
                print(f'{label:34s} {times[measured] / times[reference]:6.2f}x')
            else:
                print(f'{label:34s} (not measured)')
        # The atlas pack is the packing alone: the conversion's time taken off.
        if program.endswith('twodee_flush') and {'BM_PackCpu', 'BM_ConvertCpu', 'BM_StbPack'} <= times.keys():
            pack = (times['BM_PackCpu'] - times['BM_ConvertCpu']) / times['BM_StbPack']
            print(f'{"atlas pack":34s} {pack:6.2f}x')


if __name__ == '__main__':
    main()
