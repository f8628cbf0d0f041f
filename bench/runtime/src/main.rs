//! Times each field form read and written through the generated accessors
//! and through the hand-written code, interleaved, and prints one line per
//! case: `form op generated_ns hand_ns ratio` (ns per access, medians).
//!
//! `runtime [ROUNDS]`; the default is 21 rounds.
use std::hint::black_box;
use std::time::Instant;

use bitweave_runtime_bench::{hand, Reg, Values};

const LEN: usize = 4096;
const PASSES: usize = 64;

type Kernel = fn(&Values, &mut [u32]) -> u64;

fn read_flag_generated(v: &Values, _: &mut [u32]) -> u64 {
    v.raw.iter().map(|&r| Reg::new_with_raw_value(r).flag() as u64).sum()
}
fn read_flag_hand(v: &Values, _: &mut [u32]) -> u64 {
    v.raw.iter().map(|&r| hand::flag(r) as u64).sum()
}
fn write_flag_generated(v: &Values, out: &mut [u32]) -> u64 {
    for ((o, &r), &x) in out.iter_mut().zip(&v.raw).zip(&v.flags) {
        *o = Reg::new_with_raw_value(r).with_flag(x).raw_value();
    }
    checksum(out)
}
fn write_flag_hand(v: &Values, out: &mut [u32]) -> u64 {
    for ((o, &r), &x) in out.iter_mut().zip(&v.raw).zip(&v.flags) {
        *o = hand::set_flag(r, x);
    }
    checksum(out)
}

fn read_byte_generated(v: &Values, _: &mut [u32]) -> u64 {
    v.raw.iter().map(|&r| Reg::new_with_raw_value(r).byte() as u64).sum()
}
fn read_byte_hand(v: &Values, _: &mut [u32]) -> u64 {
    v.raw.iter().map(|&r| hand::byte(r) as u64).sum()
}
fn write_byte_generated(v: &Values, out: &mut [u32]) -> u64 {
    for ((o, &r), &x) in out.iter_mut().zip(&v.raw).zip(&v.bytes) {
        *o = Reg::new_with_raw_value(r).with_byte(x).raw_value();
    }
    checksum(out)
}
fn write_byte_hand(v: &Values, out: &mut [u32]) -> u64 {
    for ((o, &r), &x) in out.iter_mut().zip(&v.raw).zip(&v.bytes) {
        *o = hand::set_byte(r, x);
    }
    checksum(out)
}

fn read_odd_generated(v: &Values, _: &mut [u32]) -> u64 {
    v.raw.iter().map(|&r| Reg::new_with_raw_value(r).odd().value() as u64).sum()
}
fn read_odd_hand(v: &Values, _: &mut [u32]) -> u64 {
    v.raw.iter().map(|&r| hand::odd(r) as u64).sum()
}
fn write_odd_generated(v: &Values, out: &mut [u32]) -> u64 {
    for ((o, &r), &x) in out.iter_mut().zip(&v.raw).zip(&v.u5s) {
        *o = Reg::new_with_raw_value(r).with_odd(x).raw_value();
    }
    checksum(out)
}
fn write_odd_hand(v: &Values, out: &mut [u32]) -> u64 {
    for ((o, &r), &x) in out.iter_mut().zip(&v.raw).zip(&v.bytes) {
        *o = hand::set_odd(r, x & 0x1F);
    }
    checksum(out)
}

fn read_split_generated(v: &Values, _: &mut [u32]) -> u64 {
    v.raw.iter().map(|&r| Reg::new_with_raw_value(r).split().value() as u64).sum()
}
fn read_split_hand(v: &Values, _: &mut [u32]) -> u64 {
    v.raw.iter().map(|&r| hand::split(r) as u64).sum()
}
fn write_split_generated(v: &Values, out: &mut [u32]) -> u64 {
    for ((o, &r), &x) in out.iter_mut().zip(&v.raw).zip(&v.u6s) {
        *o = Reg::new_with_raw_value(r).with_split(x).raw_value();
    }
    checksum(out)
}
fn write_split_hand(v: &Values, out: &mut [u32]) -> u64 {
    for ((o, &r), &x) in out.iter_mut().zip(&v.raw).zip(&v.bytes) {
        *o = hand::set_split(r, x & 0x3F);
    }
    checksum(out)
}

// The index alternates, so it is not a constant the optimiser can fold.
fn read_lane_generated(v: &Values, _: &mut [u32]) -> u64 {
    v.raw.iter().enumerate().map(|(i, &r)| Reg::new_with_raw_value(r).lanes(i & 1).value() as u64).sum()
}
fn read_lane_hand(v: &Values, _: &mut [u32]) -> u64 {
    v.raw.iter().enumerate().map(|(i, &r)| hand::lane(r, i & 1) as u64).sum()
}
fn write_lane_generated(v: &Values, out: &mut [u32]) -> u64 {
    for (i, ((o, &r), &x)) in out.iter_mut().zip(&v.raw).zip(&v.u4s).enumerate() {
        *o = Reg::new_with_raw_value(r).with_lanes(i & 1, x).raw_value();
    }
    checksum(out)
}
fn write_lane_hand(v: &Values, out: &mut [u32]) -> u64 {
    for (i, ((o, &r), &x)) in out.iter_mut().zip(&v.raw).zip(&v.bytes).enumerate() {
        *o = hand::set_lane(r, i & 1, x & 0xF);
    }
    checksum(out)
}

fn checksum(out: &[u32]) -> u64 {
    out.iter().map(|&x| x as u64).sum()
}

const CASES: [(&str, &str, Kernel, Kernel); 10] = [
    ("bit", "read", read_flag_generated, read_flag_hand),
    ("bit", "write", write_flag_generated, write_flag_hand),
    ("plain", "read", read_byte_generated, read_byte_hand),
    ("plain", "write", write_byte_generated, write_byte_hand),
    ("odd", "read", read_odd_generated, read_odd_hand),
    ("odd", "write", write_odd_generated, write_odd_hand),
    ("split", "read", read_split_generated, read_split_hand),
    ("split", "write", write_split_generated, write_split_hand),
    ("array", "read", read_lane_generated, read_lane_hand),
    ("array", "write", write_lane_generated, write_lane_hand),
];

/// Nanoseconds per access of one sample: `PASSES` passes over the data.
fn sample(kernel: Kernel, values: &Values, out: &mut [u32]) -> (f64, u64) {
    let start = Instant::now();
    let mut sum = 0u64;
    for _ in 0..PASSES {
        sum = sum.wrapping_add(black_box(kernel)(black_box(values), black_box(&mut *out)));
    }
    let elapsed = start.elapsed().as_secs_f64();
    (elapsed * 1e9 / (PASSES * LEN) as f64, black_box(sum))
}

fn median(samples: &mut [f64]) -> f64 {
    samples.sort_by(|a, b| a.partial_cmp(b).expect("no NaN timings"));
    samples[samples.len() / 2]
}

fn main() {
    let rounds: usize = std::env::args().nth(1).map(|s| s.parse().expect("ROUNDS is a number")).unwrap_or(21);
    let values = Values::new(LEN);
    let mut out = vec![0u32; LEN];
    for (form, op, generated, hand) in CASES {
        // Both must compute the same thing, or the comparison means nothing.
        let expected = generated(&values, &mut out);
        let got = hand(&values, &mut out);
        assert_eq!(expected, got, "{form} {op}: the hand-written code disagrees with the accessors");

        let mut generated_ns = Vec::with_capacity(rounds);
        let mut hand_ns = Vec::with_capacity(rounds);
        for round in 0..rounds {
            // Alternate which goes first, so neither always runs warm.
            if round % 2 == 0 {
                generated_ns.push(sample(generated, &values, &mut out).0);
                hand_ns.push(sample(hand, &values, &mut out).0);
            } else {
                hand_ns.push(sample(hand, &values, &mut out).0);
                generated_ns.push(sample(generated, &values, &mut out).0);
            }
        }
        let g = median(&mut generated_ns);
        let h = median(&mut hand_ns);
        println!("{form} {op} {g:.4} {h:.4} {:.3}", g / h);
    }
}
